#include "app/ToggleShortcut.h"

#include "core/KeyboardShortcut.h"
#include "core/PreferenceCatalog.h"
#include "platform/Preferences.h"
#include "platform/linux/X11KeyGrab.h"

namespace Tavelin {

namespace {

bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

QString storedText(const Preferences &preferences)
{
    // A value of another type is unreadable as a string: the default applies, as for every
    // preference. A string that names no combination turns the shortcut off.
    return preferences.string(PreferenceKeys::ToggleShortcut)
        .value_or(PreferenceCatalog::find(PreferenceKeys::ToggleShortcut)->defaultValue.toString());
}

} // namespace

ToggleShortcut::ToggleShortcut(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_grab(new X11KeyGrab(this))
{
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
    if (!shortcut.combination) {
        m_grab->release();
        update(text, false, shortcut.problem);
        return;
    }
    if (waylandSession()) {
        m_grab->release();
        update(text, false,
               QStringLiteral("global shortcuts are not available to X11 programs in a Wayland session; "
                              "bind 'tavelinctl toggle' in your desktop's keyboard settings"));
        return;
    }
    const QString problem = m_grab->grab(*shortcut.combination);
    update(text, problem.isEmpty(), problem);
}

void ToggleShortcut::update(const QString &text, bool active, const QString &problem)
{
    if (text == m_text && active == m_active && problem == m_problem)
        return;
    m_text = text;
    m_active = active;
    m_problem = problem;
    Q_EMIT stateChanged();
}

} // namespace Tavelin
