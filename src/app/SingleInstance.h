#pragma once

#include <QDBusConnection>
#include <QString>

namespace Tavelin {

// One Tavelin per session: the launch that gets the bus name org.tavelin.Tavelin is the one
// instance; every later launch asks that one to open its card and ends. An owner that is still
// starting (its control object not yet on the bus, or its event loop not yet running) is asked
// until it answers; one that does not answer in time (stopped, hung, or not a Tavelin at all)
// is left alone and the launch ends with a message: a second bar is never shown.
class SingleInstance
{
public:
    enum class Outcome {
        First,        // this launch owns the name
        HandedOver,   // the running instance opened its card; this launch should end
        OwnerSilent,  // an owner exists and does not answer; this launch should end
        NoBus,        // no session bus: nothing to share the session with
    };

    // Long enough for a first instance starting on a loaded machine to reach its event loop.
    static constexpr int AnswerTimeoutMs = 20000;
    // The time-out, which TAVELIN_INSTANCE_ANSWER_TIMEOUT_MS may shorten or lengthen.
    static int answerTimeoutMs();

    // Call before building the app. `silentOwner` receives the process id of an owner that did not answer.
    static Outcome claim(QDBusConnection bus, int answerTimeoutMs, uint *silentOwner = nullptr);

    // What a launch that gives up prints.
    static QString silentOwnerMessage(uint ownerPid);
};

} // namespace Tavelin
