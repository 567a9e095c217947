/*
 * Keeps the toggle shortcut in effect. apply reads the preference, parses it, and binds it through
 * an X11 key grab or, in a Wayland session, through the desktop portal, which is created on first
 * need. Each outcome goes through update, which emits stateChanged only when the text, active
 * flag, problem or route changed. Nothing is bound until start runs apply; after that, each change
 * of the preference and each keymap change the grab reports runs it again.
 */
#include "app/ToggleShortcut.h"

#include "core/KeyboardShortcut.h"
#include "core/PreferenceCatalog.h"
#include "platform/Preferences.h"
#include "platform/linux/X11KeyGrab.h"
#include "platform/linux/PortalGlobalShortcut.h"

namespace Tavelin {

namespace {

bool waylandSession()
{
    // Either sign counts: a non-empty WAYLAND_DISPLAY, or XDG_SESSION_TYPE equal to wayland.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

QString storedText(const Preferences &preferences)
{
    // A value of another type is unreadable as a string: the default applies, as for every
    // preference. A string that names no combination turns the shortcut off.
    return preferences.string(PreferenceKeys::ToggleShortcut)
        .value_or(PreferenceCatalog::find(PreferenceKeys::ToggleShortcut)->defaultValue.toString());
}

const QString ViaGrab = QStringLiteral("X11 grab");
const QString ViaPortal = QStringLiteral("GlobalShortcuts portal");
const QString ViaNone = QStringLiteral("none");
const QString BindByHand = QStringLiteral("bind 'tavelinctl toggle' in your desktop's keyboard settings");

} // namespace

ToggleShortcut::ToggleShortcut(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_grab(new X11KeyGrab(this))
{
    // A grabbed key press is passed on as triggered, the same signal the portal's activation
    // gives.
    connect(m_grab, &X11KeyGrab::pressed, this, &ToggleShortcut::triggered);
    connect(m_grab, &X11KeyGrab::keymapChanged, this, &ToggleShortcut::apply);
}

ToggleShortcut::~ToggleShortcut() = default;

void ToggleShortcut::start()
{
    connect(m_preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::ToggleShortcut)
            apply();
    });
    apply();
}

void ToggleShortcut::apply()
{
    const QString text = storedText(*m_preferences);
    const KeyboardShortcut shortcut = KeyboardShortcut::parse(text);
    // Both routes are released, so a shortcut that is turned off or unparsable stops working at
    // once; the parser's problem is reported.
    if (!shortcut.combination) {
        m_grab->release();
        if (m_portal)
            m_portal->bind(QString());
        update(text, false, shortcut.problem, ViaNone);
        return;
    }
    if (waylandSession()) {
        // No client of a Wayland session may grab keys, X11 ones included: the desktop portal
        // binds the shortcut where the desktop offers it.
        m_grab->release();
        if (!m_portal) {
            m_portal = new PortalGlobalShortcut(this);
            connect(m_portal, &PortalGlobalShortcut::activated, this, &ToggleShortcut::triggered);
            connect(m_portal, &PortalGlobalShortcut::stateChanged, this, &ToggleShortcut::applyPortalState);
        }
        // Kept for applyPortalState, which runs again whenever the portal's state changes and
        // reports this text.
        m_portalText = text;
        m_portal->bind(PortalGlobalShortcut::triggerFor(*shortcut.combination));
        applyPortalState();
        return;
    }
    // An empty problem means the grab took.
    const QString problem = m_grab->grab(*shortcut.combination);
    update(text, problem.isEmpty(), problem, problem.isEmpty() ? ViaGrab : ViaNone);
}

void ToggleShortcut::applyPortalState()
{
    switch (m_portal->state()) {
    case PortalGlobalShortcut::State::Bound:
        update(m_portalText, true, QString(), ViaPortal);
        break;
    case PortalGlobalShortcut::State::Binding:
        update(m_portalText, false, QStringLiteral("waiting for the desktop portal to bind it"), ViaNone);
        break;
    case PortalGlobalShortcut::State::Failed:
        update(m_portalText, false, QStringLiteral("%1; %2").arg(m_portal->problem(), BindByHand), ViaNone);
        break;
    // Off brings no update: the state shown stays as it was.
    case PortalGlobalShortcut::State::Off:
        break;
    }
}

void ToggleShortcut::update(const QString &text, bool active, const QString &problem, const QString &via)
{
    // Repeated applies with the same outcome, such as a keymap change that leaves the grab
    // working, emit nothing.
    if (text == m_text && active == m_active && problem == m_problem && via == m_via)
        return;
    m_text = text;
    m_active = active;
    m_problem = problem;
    m_via = via;
    Q_EMIT stateChanged();
}

} // namespace Tavelin
