#pragma once

#include "platform/AccessibleElement.h"
#include "platform/linux/AtspiBusElement.h"
#include "platform/linux/X11Desktop.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QHash>
#include <QSet>

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace Tavelin {

// Lists the applications on the accessibility bus and reads ahead, for all of them at
// once, what a menu bar walk will ask of their trees: roles and extents down to the walk's
// depth, and titles, identifiers and actions of the controls near the top of the screen.
// Calls go out to every application together and a few at a time to each, and their
// replies are taken as they arrive, so the applications answer side by side and without
// waiting for a round trip between calls. Anything not read ahead is read when it is asked for.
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
    // Calls out to one application at a time. The time-out of a call runs while it waits
    // in the application's queue, so that queue is kept short: a call that times out
    // means the application is not answering, not that it had much to answer.
    static constexpr int CallsInFlight = 4;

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
        QDBusPendingCall call;
        Handler handler;
        quint64 sequence; // order of sending, across applications
    };
    // The calls to one application: a few at a time are out, the rest wait their turn.
    struct Channel
    {
        std::deque<Call> waiting;
        std::deque<Pending> outstanding;
    };

    void send(const QString &service, const QDBusMessage &message, Handler handler,
              std::function<bool()> stillWanted = {});
    void pump(const QString &service, Channel &channel);
    void fetch(const ElementPtr &element, Field field, const std::function<void()> &then = {});
    void waitForReplies();
    void handleFirstReply(const QString &service, Channel &channel);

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
    quint64 m_sent = 0;
};

} // namespace Tavelin
