#pragma once

#include <QDBusConnection>

namespace Tavelin {

// One Tavelin per session: the first launch owns the bus name org.tavelin.Tavelin; a later
// launch asks that one to open its card and ends. An owner that does not answer within a
// short time (stopped, hung) does not keep a new launch from starting: that one starts and
// takes the name over when the old owner is gone.
class SingleInstance
{
public:
    enum class Outcome {
        First,          // this launch owns the name
        HandedOver,     // the running instance opened its card; this launch should end
        StartAnyway,    // no bus, or an owner that does not answer
    };

    static constexpr int AnswerTimeoutMs = 2000;

    // Call once the control object is on the bus, so a launch that races this one finds it.
    static Outcome claim(QDBusConnection bus, int answerTimeoutMs = AnswerTimeoutMs);
};

} // namespace Tavelin
