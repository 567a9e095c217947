/*
 * Keeps three inputs and emits changed() only when one of them moves. The first is the portal's
 * animation and colour-scheme settings, read once asynchronously and then followed through
 * SettingChanged. The second is whether a client owns the screen's compositing-manager selection,
 * watched through XFixes selection events in a native event filter. The third is the blur helper's
 * availability, forwarded from its own signal.
 */
#include "platform/linux/PortalAppearance.h"

#include "platform/linux/WaylandBlurSupport.h"
#include "platform/linux/X11BlurSupport.h"
#include "platform/linux/X11Connection.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

#include <xcb/xfixes.h>

#include <cstdlib>

namespace Tavelin {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString InterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString AnimationsKey = QStringLiteral("enable-animations");
const QString AppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");

// Older portals wrap the value in a second variant.
QVariant unwrap(QVariant value)
{
    // Peels any number of nested QDBusVariant layers; a value that is not one comes back
    // unchanged.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalAppearance::PortalAppearance(QObject *parent)
    : Appearance(parent)
    , m_blur(QGuiApplication::platformName() == QLatin1String("wayland") ? static_cast<BlurSupport *>(new WaylandBlurSupport(this))
                                                                          : new X11BlurSupport(this))
{
    connect(m_blur, &BlurSupport::availableChanged, this, &Appearance::changed);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Subscribing before the reads means a change sent while they are pending is not lost.
    bus.connect(PortalService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QDBusMessage)));
    // Both reads answer later; until then animations count as on and the scheme as light.
    readSetting(InterfaceNamespace, AnimationsKey);
    readSetting(AppearanceNamespace, ColorSchemeKey);
    watchCompositor();
}

PortalAppearance::~PortalAppearance()
{
    if (m_compositorSelection)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool PortalAppearance::blursBehindWindows() const
{
    return m_compositing && m_blur->isAvailable();
}

bool PortalAppearance::reduceMotion() const
{
    // Only the integer value 1 forces it: "1" does, while "true" reads as 0 and "2" as 2, leaving
    // the portal setting in charge.
    return qEnvironmentVariableIntValue("TAVELIN_REDUCE_MOTION") == 1 || !m_animations;
}

std::optional<bool> PortalAppearance::animationsEnabled(const QVariant &value)
{
    const QVariant plain = unwrap(value);
    // Only a real boolean counts: a string "false" or an integer yields nullopt.
    if (plain.typeId() != QMetaType::Bool)
        return std::nullopt;
    return plain.toBool();
}

ColorScheme PortalAppearance::schemeFrom(const QVariant &value)
{
    // 1 is "prefer dark"; 2 "prefer light" and 0 "no preference" both mean light.
    const QVariant plain = unwrap(value);
    bool ok = false;
    // Anything that converts to 1 gives Dark, including the string "1"; a missing or unconvertible
    // value gives Light.
    const uint scheme = plain.toUInt(&ok);
    return ok && scheme == 1 ? ColorScheme::Dark : ColorScheme::Light;
}

void PortalAppearance::readSetting(const QString &nameSpace, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    // The watcher is parented to this object and freed after its answer; an error reply leaves the
    // current value in place.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, nameSpace, key] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (!reply.isError())
            apply(nameSpace, key, reply.value().variant());
    });
}

void PortalAppearance::onSettingChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // SettingChanged carries namespace, key and value; a message with any other argument count is
    // ignored.
    if (arguments.size() != 3)
        return;
    apply(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2));
}

void PortalAppearance::apply(const QString &nameSpace, const QString &key, const QVariant &value)
{
    if (nameSpace == InterfaceNamespace && key == AnimationsKey) {
        // A value that is not a boolean counts as animations on.
        const bool animations = animationsEnabled(value).value_or(true);
        if (animations == m_animations)
            return;
        m_animations = animations;
    } else if (nameSpace == AppearanceNamespace && key == ColorSchemeKey) {
        const ColorScheme scheme = schemeFrom(value);
        if (scheme == m_scheme)
            return;
        m_scheme = scheme;
    } else {
        return;
    }
    Q_EMIT changed();
}

void PortalAppearance::watchCompositor()
{
    // Without an X connection no selection is watched and compositorRunning() reports true, so
    // transparency is not reduced.
    xcb_connection_t *c = X11::connection();
    if (!c)
        return;
    // The selection is named after the default screen number, so screen 0 gives _NET_WM_CM_S0.
    m_compositorSelection = X11::atom("_NET_WM_CM_S" + QByteArray::number(X11::defaultScreen()));
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (m_compositorSelection && xfixes && xfixes->present) {
        m_xfixesEventBase = xfixes->first_event;
        // XFixes needs its version handshake before its other requests; only the round trip
        // matters, so the reply is freed unread.
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Events are asked for a new owner, the owner's window being destroyed, and the owning
        // client closing, which together cover a compositor starting and stopping.
        xcb_xfixes_select_selection_input(c, root, m_compositorSelection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // The current owner is read after subscribing, so a change in between still arrives as an
    // event.
    m_compositing = compositorRunning();
}

bool PortalAppearance::compositorRunning() const
{
    xcb_connection_t *c = X11::connection();
    if (!c || !m_compositorSelection)
        return true;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_compositorSelection), nullptr);
    const bool running = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return running;
}

bool PortalAppearance::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks a sent event and is masked off before comparing with XFixes'
    // selection-notify code, which is offset from the extension's event base.
    if ((event->response_type & ~0x80) != m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    if (notify->selection != m_compositorSelection)
        return false;
    // Only a set-owner event with a real owner means compositing; window-destroy and client-close
    // events mean it stopped.
    const bool compositing = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
    if (compositing != m_compositing) {
        m_compositing = compositing;
        Q_EMIT changed();
    }
    // Returns false in every case, so Qt still handles each event itself.
    return false;
}

} // namespace Tavelin
