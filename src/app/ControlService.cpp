/*
 * Serves the control interface on the session bus: the generated adaptor forwards bus calls and
 * property reads to these members, which act through AppDelegate and read ToggleShortcut. Model,
 * preference, shortcut and bar-screen changes become PropertiesChanged signals, sent only once
 * registerOn has supplied a connected bus. Toggle calls are coalesced by m_toggleOwed and the
 * single-shot m_toggleSettle timer, and Open and Close drop any toggle still owed.
 */
#include "app/ControlService.h"

#include "ControlAdaptor.h"
#include "app/AppDelegate.h"
#include "app/ControlBus.h"
#include "app/ToggleShortcut.h"
#include "core/Model.h"
#include "core/PreferenceCatalog.h"
#include "platform/Preferences.h"

#include <QDBusMessage>
#include <QTimer>

#include <utility>

namespace Tavelin {

ControlService::ControlService(AppDelegate *delegate, ToggleShortcut *shortcut, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_shortcut(shortcut)
    , m_bus(QString())
    , m_toggleSettle(new QTimer(this))
{
    m_toggleSettle->setSingleShot(true);
    m_toggleSettle->setInterval(ToggleSettleMs);
    connect(m_toggleSettle, &QTimer::timeout, this, &ControlService::settleToggles);
    // Parented to this object, so the ExportAdaptors flag in registerOn puts it on the bus.
    new ControlAdaptor(this);
    Model *model = delegate->model();
    connect(model, &Model::expandedChanged, this,
            [this](bool expanded) { announce({{QStringLiteral("Expanded"), expanded}}); });
    connect(model, &Model::selectedChanged, this, [this] { announce({{QStringLiteral("Selected"), selected()}}); });
    connect(shortcut, &ToggleShortcut::stateChanged, this, &ControlService::announceShortcut);
    connect(model->platform().preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::Hidden)
            announce({{QStringLiteral("Hidden"), hidden()}});
    });
    connect(delegate, &AppDelegate::barScreenChanged, this, [this] {
        announce({{QStringLiteral("Screen"), screen()}, {QStringLiteral("ScreenProblem"), screenProblem()}});
    });
}

// Replaces the unconnected, empty-named connection set in the constructor. Until this runs,
// announce drops every change; after it, announce sends on this bus even if the registration below
// fails.
bool ControlService::registerOn(QDBusConnection bus)
{
    m_bus = bus;
    return bus.registerObject(ControlBus::ObjectPath, this, QDBusConnection::ExportAdaptors);
}

bool ControlService::expanded()
{
    // Carrying out an owed toggle here means a reader never sees the state from before its own
    // Toggle call. It also restarts the settle window.
    settleToggles();
    return m_delegate->model()->expanded();
}

QString ControlService::selected() const
{
    return Pages::shown(m_delegate->model()->selected());
}

QString ControlService::shortcut() const
{
    return m_shortcut->text();
}

bool ControlService::shortcutActive() const
{
    return m_shortcut->isActive();
}

QString ControlService::shortcutProblem() const
{
    return m_shortcut->problem();
}

QString ControlService::shortcutVia() const
{
    return m_shortcut->via();
}

void ControlService::Open(const QString &page)
{
    // Whatever Toggle calls came before, the card ends open.
    m_toggleOwed = false;
    m_delegate->openPage(page);
}

void ControlService::Close()
{
    m_toggleOwed = false;
    m_delegate->close();
}

void ControlService::Toggle()
{
    // Flips rather than counts. At t=0 a call toggles at once and starts the 200 ms timer. Calls
    // at 50 and 100 ms flip owed to true, then false. At 200 ms nothing happens, and the timer is
    // not restarted.
    m_toggleOwed = !m_toggleOwed;
    if (!m_toggleSettle->isActive())
        settleToggles();
}

void ControlService::settleToggles()
{
    // The timer restarts only when a toggle was carried out, so a steady flood gives at most one
    // toggle per ToggleSettleMs.
    if (!std::exchange(m_toggleOwed, false))
        return;
    m_delegate->toggle();
    m_toggleSettle->start();
}

bool ControlService::hidden() const
{
    return m_delegate->barHidden();
}

QString ControlService::screen() const
{
    return m_delegate->barScreen();
}

QString ControlService::screenProblem() const
{
    return m_delegate->screenProblem();
}

void ControlService::Hide()
{
    m_delegate->setBarHidden(true);
}

void ControlService::Show()
{
    m_delegate->setBarHidden(false);
}

void ControlService::announceShortcut()
{
    announce({{QStringLiteral("Shortcut"), shortcut()},
              {QStringLiteral("ShortcutActive"), shortcutActive()},
              {QStringLiteral("ShortcutProblem"), shortcutProblem()},
              {QStringLiteral("ShortcutVia"), shortcutVia()}});
}

void ControlService::announce(const QVariantMap &changed)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(ControlBus::ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // Arguments of the standard PropertiesChanged signal: the interface, the changed values, and
    // no invalidated names.
    signal << ControlBus::InterfaceName << changed << QStringList();
    m_bus.send(signal);
}

} // namespace Tavelin
