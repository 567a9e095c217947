#pragma once

#include "platform/AccessibleElement.h"
#include "platform/linux/AtspiBusElement.h"
#include "platform/linux/X11Desktop.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;

namespace Tavelin {

// Lists the applications on the accessibility bus and reads ahead, for all of them at
// once, what a menu bar walk will ask of their trees: roles and extents down to the walk's
// depth, and titles, identifiers and actions of the controls near the top of the screen.
// Calls go out to every application together and a few at a time to each, and each reply
// is taken the moment it arrives (by the calling thread's own event loop), so the
// applications answer side by side: a slow one holds up its own calls and nobody else's.
// Anything not read ahead is read when it is asked for.
//
// An application that lets a call time out, or has left the bus, gets no further calls
// from the reader: what it would have answered reads as missing.
class AtspiTreeReader
{
public:
    // How far a walk goes below a top-level element or a container near the top of the
    // screen, how deep it goes in all, and how many children it visits.
    static constexpr int MaximumDepth = 3;
    static constexpr int MaximumNesting = 32;
    static constexpr int MaximumChildren = 128;
    // Elements lower than this on the screen cannot be in a menu bar strip; they are not
    // read ahead (a walk may still ask for them).
    static constexpr double TopBand = 200;
    // Calls out to one application at a time: enough that it answers a batch per wake-up
    // rather than one round trip per call.
    static constexpr int CallsInFlight = 8;
    // An application with calls out that has answered none of them for this long is not
    // answering: its calls are given up and it gets no more. Counted from its last answer,
    // not from each call's sending, so a busy application working through its queue is
    // not taken for a silent one.
    static constexpr int SilenceTimeoutMs = AtspiBusElement::MessageTimeoutMs;

    explicit AtspiTreeReader(const QDBusConnection &bus);

    // The right edge of the whole desktop: controls beyond it are on no screen and are not
    // read ahead. Unbounded unless set.
    void setDesktopRightEdge(double rightEdge) { m_desktopRightEdge = rightEdge; }

    // Any thread; blocks until the reading is done. The registry's applications in its
    // order, without excludedProcessId.
    QList<AccessibleApplication> applications(qint64 excludedProcessId);

private:
    using ElementPtr = std::shared_ptr<AtspiBusElement>;
    using Field = AtspiBusElement::Field;
    using Handler = std::function<void(const QDBusMessage &)>;

    struct Call
    {
        QDBusMessage message;
        Handler handler;
        std::function<bool()> stillWanted; // asked just before sending; unset: always
    };
    struct Pending
    {
        std::unique_ptr<QDBusPendingCallWatcher> watcher;
        Handler handler;
    };
    // The calls to one application: a few at a time are out, the rest wait their turn.
    struct Channel
    {
        std::deque<Call> waiting;
        std::deque<Pending> outstanding;
        QElapsedTimer lastHeard; // since its last answer, or since it was first asked
    };

    void send(const QString &service, const QDBusMessage &message, Handler handler,
              std::function<bool()> stillWanted = {});
    void pump(const QString &service, Channel &channel);
    void fetch(const ElementPtr &element, Field field, const std::function<void()> &then = {});
    void waitForReplies();
    void handleReply(const QString &service, const QDBusPendingCallWatcher *watcher);
    void giveUpSilentApplications();
    void finishIfAnswered();

    ElementPtr elementFor(const QString &service, const QString &path);
    AtspiBusElement::Factory elementFactory();
    void readApplication(const ElementPtr &application, qint64 excludedProcessId, AccessibleApplication &entry);
    void readToolkit(const ElementPtr &application, qint64 processId);
    void readTopLevels(const ElementPtr &application, qint64 processId);
    void placeWindow(const ElementPtr &topLevel, qint64 processId);
    void readNode(const ElementPtr &element, int depth, int nesting);
    void readChildren(const ElementPtr &element, int depth, int nesting);
    void readControl(const ElementPtr &element);
    void readTitle(const ElementPtr &element);
    void readIdentifier(const ElementPtr &element);
    bool inDesktopTopBand(const QRectF &extents) const;

    QDBusConnection m_bus;
    double m_desktopRightEdge = std::numeric_limits<double>::infinity();
    std::map<QString, Channel> m_channels;
    QSet<QString> m_silent;
    QSet<QString> m_withoutIdentifiers; // toolkits that do not know accessible ids
    QHash<QString, ElementPtr> m_elements;
    QSet<QString> m_nodesRead;
    QHash<QString, qint64> m_processes; // bus name -> process, of the registry's applications
    std::optional<QList<X11Desktop::Window>> m_windows; // read once, when a toolkit needs them
    qsizetype m_outstanding = 0; // calls sent and not yet answered, to all applications
    QEventLoop *m_replies = nullptr; // runs while replies are awaited
    std::vector<std::unique_ptr<QDBusPendingCallWatcher>> m_answered;

};

} // namespace Tavelin
