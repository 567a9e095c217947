/*
 * Binds one portal global shortcut through a chain of portal requests. bind() sends CreateSession
 * when there is no session; its Response gives the session path, subscribes to Activated and sends
 * BindShortcuts, whose Response sets the state to Bound. Each answer comes as a Response signal on
 * a request path that is predicted before the call and corrected from the reply. m_calls numbers
 * the calls so that replies to superseded ones are dropped, m_step tells which request a Response
 * answers, and one timer fails the chain when an answer is late.
 */
#include "platform/linux/PortalGlobalShortcut.h"

#include "platform/linux/X11Keysyms.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <xkbcommon/xkbcommon.h>

namespace Tavelin {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString ShortcutId = QStringLiteral("toggle");

// Marshalled as the D-Bus structure (sa{sv}): the shortcut id and its property map.
struct Shortcut
{
    QString id;
    QVariantMap properties;
};

QDBusArgument &operator<<(QDBusArgument &argument, const Shortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, Shortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace Tavelin

Q_DECLARE_METATYPE(Tavelin::Shortcut)

namespace Tavelin {

PortalGlobalShortcut::PortalGlobalShortcut(QObject *parent)
    : QObject(parent)
    , m_timeout(new QTimer(this))
{
    // Both the element and the list must be registered before any BindShortcuts call is
    // marshalled.
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(AnswerTimeoutMs);
    connect(m_timeout, &QTimer::timeout, this, [this] { fail(QStringLiteral("the desktop portal did not answer")); });
}

PortalGlobalShortcut::~PortalGlobalShortcut()
{
    closeSession();
}

QString PortalGlobalShortcut::triggerFor(QKeyCombination combination)
{
    // The shortcuts specification names modifiers CTRL, ALT, SHIFT, LOGO and the key by its
    // XKB keysym name ("space", "k", "F5").
    const std::optional<uint32_t> keysym = X11::keysymForKey(combination.key());
    // A key with no keysym, or a keysym without a name, gives an empty trigger.
    if (!keysym)
        return {};
    char name[64];
    if (xkb_keysym_get_name(*keysym, name, sizeof name) <= 0)
        return {};
    // Modifiers come in a fixed order and any others, such as keypad, are dropped: Control and
    // Meta with the key named "space" give "CTRL+LOGO+space".
    QStringList trigger;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        trigger << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        trigger << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        trigger << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        trigger << QStringLiteral("LOGO");
    trigger << QString::fromLatin1(name);
    return trigger.join(QLatin1Char('+'));
}

void PortalGlobalShortcut::bind(const QString &trigger)
{
    // Any Response still awaited belongs to the old trigger and is no longer listened for.
    stopExpecting();
    m_trigger = trigger;
    // An empty trigger turns the shortcut off and closes the session.
    if (trigger.isEmpty()) {
        closeSession();
        setState(State::Off);
        return;
    }
    setState(State::Binding);
    // An open session is reused, so rebinding costs only the BindShortcuts request.
    if (m_sessionPath.isEmpty())
        createSession();
    else
        bindShortcut();
}

QString PortalGlobalShortcut::token()
{
    // Unique per object: the first call gives "tavelin1", the next "tavelin2".
    return QStringLiteral("tavelin%1").arg(++m_tokens);
}

void PortalGlobalShortcut::createSession()
{
    ++m_calls;
    m_step = Step::CreatingSession;
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    // Two tokens: the first names the request, the second names the session the portal creates.
    const QString handle = token();
    call << QVariantMap{{QStringLiteral("handle_token"), handle}, {QStringLiteral("session_handle_token"), token()}};
    sendRequest(call, handle);
}

void PortalGlobalShortcut::bindShortcut()
{
    ++m_calls;
    m_step = Step::Binding;
    const QList<Shortcut> shortcuts{
        {ShortcutId,
         {{QStringLiteral("description"), QStringLiteral("Open or close Tavelin")},
          {QStringLiteral("preferred_trigger"), m_trigger}}}};
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    const QString handle = token();
    // The arguments are the session, the shortcut list, an empty parent window identifier and the
    // options.
    call << QVariant::fromValue(QDBusObjectPath(m_sessionPath)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), handle}};
    sendRequest(call, handle);
}

void PortalGlobalShortcut::sendRequest(const QDBusMessage &call, const QString &handle)
{
    expectResponse(requestPath(handle));
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, AnswerTimeoutMs), this);
    // The lambda keeps the counter value current at sending. The reply only carries the request
    // path; the result comes later as a Response.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, call = m_calls](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        // A later bind() has superseded this call.
        if (call != m_calls)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError())
            return fail(QStringLiteral("the desktop portal refused the shortcut: %1").arg(reply.error().message()));
        // The portal may answer on another request path than the one predicted.
        if (reply.value().path() != m_requestPath)
            expectResponse(reply.value().path());
    });
    // One timer covers both the reply and the Response and restarts for each request, so the
    // session step and the bind step each get the full timeout.
    m_timeout->start();
}

QString PortalGlobalShortcut::requestPath(const QString &handle)
{
    // Where the portal will put the request: known before the call, so that an answer sent at
    // once is not missed.
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, handle);
}

void PortalGlobalShortcut::expectResponse(const QString &requestPath)
{
    stopExpecting();
    m_requestPath = requestPath;
    QDBusConnection::sessionBus().connect(PortalService, requestPath, RequestInterface, QStringLiteral("Response"),
                                          this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalGlobalShortcut::stopExpecting()
{
    if (m_requestPath.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(PortalService, m_requestPath, RequestInterface,
                                             QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    m_requestPath.clear();
}

void PortalGlobalShortcut::onResponse(uint response, const QVariantMap &results)
{
    stopExpecting();
    m_timeout->stop();
    // Response 1 means the dialog was not confirmed; any other non-zero code is a refusal.
    if (response != 0)
        return fail(response == 1 ? QStringLiteral("the shortcut was not confirmed in the desktop's dialog")
                                  : QStringLiteral("the desktop portal refused the shortcut"));
    if (m_step == Step::CreatingSession) {
        // The session's path comes in the results under session_handle; without one, nothing can
        // be bound.
        m_sessionPath = results.value(QStringLiteral("session_handle")).toString();
        if (m_sessionPath.isEmpty())
            return fail(QStringLiteral("the desktop portal gave no session"));
        // Activated is subscribed once per session, since CreateSession is only sent while no
        // session path exists.
        QDBusConnection::sessionBus().connect(PortalService, PortalPath, ShortcutsInterface,
                                              QStringLiteral("Activated"), this,
                                              SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        bindShortcut();
        return;
    }
    m_step = Step::None;
    setState(State::Bound);
}

void PortalGlobalShortcut::onActivated(const QDBusObjectPath &session, const QString &id, qulonglong timestamp,
                                       const QVariantMap &options)
{
    Q_UNUSED(timestamp);
    Q_UNUSED(options);
    // Presses count only for this session and shortcut and only once binding is complete, so none
    // fire during a rebind.
    if (session.path() == m_sessionPath && id == ShortcutId && m_state == State::Bound)
        Q_EMIT activated();
}

void PortalGlobalShortcut::fail(const QString &problem)
{
    stopExpecting();
    m_timeout->stop();
    // A failure keeps any open session, so the next bind() reuses it.
    m_step = Step::None;
    setState(State::Failed, problem);
}

void PortalGlobalShortcut::setState(State state, const QString &problem)
{
    // A new problem text with the same state still emits.
    if (state == m_state && problem == m_problem)
        return;
    m_state = state;
    m_problem = problem;
    Q_EMIT stateChanged();
}

void PortalGlobalShortcut::closeSession()
{
    if (m_sessionPath.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("Activated"),
                                             this, SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // Close is sent without waiting for its reply; clearing the path makes the next bind() create
    // a fresh session.
    QDBusConnection::sessionBus().asyncCall(
        QDBusMessage::createMethodCall(PortalService, m_sessionPath, SessionInterface, QStringLiteral("Close")));
    m_sessionPath.clear();
}

} // namespace Tavelin
