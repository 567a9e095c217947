/*
 * Keeps the overflow state on the main thread. Scans run on a single-thread low-priority pool and
 * report back through a queued call; presses on controls run on a separate higher-priority pool. A
 * generation counter ties each scan to the state that started it, and anything that invalidates
 * scans bumps it. A repeating monitor timer polls permission, rescans at most every
 * MinimumScanInterval and recomputes hiding. The divider status item marks the group's right edge,
 * and hiding widens it to HidingLength.
 */
#include "overflow/MenuOverflow.h"

#include "overflow/MenuBarDiscovery.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Screens.h"
#include "platform/StatusItem.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// Used when there is no primary screen, so no control is excluded for lying past the right edge.
constexpr double NoScreenWidth = 10000;
constexpr double DefaultStatusBarThickness = 32;
constexpr double StripMargin = 10;

// Scans run one at a time at low priority; pressing a control is something the user is
// waiting for, so it gets its own pool at a higher priority and never queues behind a scan.
QThreadPool &scanPool()
{
    static QThreadPool *pool = [] {
        // Parented to the application and created once, on first use; the pool is shared by every
        // controller.
        auto *created = new QThreadPool(QCoreApplication::instance());
        created->setMaxThreadCount(1);
        created->setThreadPriority(QThread::LowPriority);
        return created;
    }();
    return *pool;
}

QThreadPool &actionPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool(QCoreApplication::instance());
        created->setMaxThreadCount(2);
        created->setThreadPriority(QThread::HighPriority);
        return created;
    }();
    return *pool;
}

// Runs action on the main thread unless the controller is gone by then.
void backOnMainThread(QPointer<MenuOverflow> controller, std::function<void(MenuOverflow &)> action)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [controller, action = std::move(action)] {
            // Drops the work when the controller was destroyed before the queued call ran.
            if (controller)
                action(*controller);
        },
        Qt::QueuedConnection);
}

MenuOverflow::Operations withPlatformDefaults(MenuOverflow::Operations operations, Accessibility *accessibility)
{
    // Only operations left empty get a default; each default answers false or does nothing when
    // there is no accessibility layer.
    if (!operations.accessCheck)
        operations.accessCheck = [accessibility] { return accessibility && accessibility->isTrusted(); };
    if (!operations.settingsOpener)
        operations.settingsOpener = [accessibility](const QUrl &url) {
            return accessibility && accessibility->openSettings(url);
        };
    if (!operations.permissionPrompt)
        operations.permissionPrompt = [accessibility] {
            if (accessibility)
                accessibility->promptForTrust();
        };
    return operations;
}

} // namespace

MenuOverflow::MenuOverflow(const PlatformContext &platform, QObject *parent)
    : MenuOverflow(platform, Operations{}, parent)
{
}

MenuOverflow::MenuOverflow(const PlatformContext &platform, Operations operations, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_operations(withPlatformDefaults(std::move(operations), platform.accessibility))
{
    Q_ASSERT(platform.clock);
    // Trust is read once here, and later changes arrive through syncPermission.
    m_trusted = m_operations.accessCheck();
}

MenuOverflow::~MenuOverflow()
{
    // Work in flight still uses the platform's accessibility layer, which dies after us.
    ++m_generation;
    // Blocks the main thread until every queued scan and press in the shared pools has finished.
    scanPool().waitForDone();
    actionPool().waitForDone();
}

QUrl MenuOverflow::accessibilityURL()
{
    // Not a web address: the accessibility layer knows which settings program shows this page.
    return QUrl(QStringLiteral("settings:accessibility"));
}

QList<OverflowItem> MenuOverflow::discover(const QList<AccessibleApplication> &applications, double screenWidth,
                                           double topLimit)
{
    return MenuBarDiscovery::discover(applications, screenWidth, topLimit);
}

QList<OverflowItem> MenuOverflow::discover(const QList<AccessibleApplication> &applications, const AccessibleTray &tray,
                                           qint64 ownProcessId, double screenWidth, double topLimit)
{
    return MenuBarDiscovery::discover(applications, tray, ownProcessId, screenWidth, topLimit);
}

double MenuOverflow::topLimit(double topInset, double stripHeight)
{
    // e.g. a top inset of 24 and a strip height of 32 give a top limit of 42.
    return std::max(topInset, stripHeight) + StripMargin;
}

// --- Published state -------------------------------------------------------------------

QString MenuOverflow::status() const
{
    // Checked in priority order: no access, scanning, nothing found, hidden, Auto off, empty
    // group, then the group count.
    if (!m_trusted)
        return QStringLiteral("Accessibility access required");
    if (m_isScanning)
        return QStringLiteral(u"Finding menu bar controls…");
    if (m_items.isEmpty())
        return QStringLiteral("No accessible menu bar controls found");
    if (m_hidden)
        return QString::number(group().size()) + QStringLiteral(" controls tucked away");
    if (!m_enabled)
        return QString::number(m_items.size()) + QStringLiteral(u" controls found · Auto is off");
    const qsizetype grouped = group().size();
    if (grouped == 0)
        return QStringLiteral(u"Move icons to the left of the ‹ divider");
    return QString::number(grouped) + QStringLiteral(" controls in your overflow group");
}

QList<OverflowItem> MenuOverflow::group() const
{
    // Without a measured divider x above zero there is no group.
    if (!m_dividerX || !std::isfinite(*m_dividerX) || *m_dividerX <= 0)
        return {};
    QList<OverflowItem> grouped;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(grouped),
                 [divider = *m_dividerX](const OverflowItem &item) {
                     // Items without a position never join; e.g. with the divider at 900, items at
                     // 850 and 120 are grouped and one at 910 is not.
                     return item.positionKnown && item.x >= 0 && item.x < divider;
                 });
    return grouped;
}

void MenuOverflow::setItems(const QList<OverflowItem> &items)
{
    // Only empty-to-empty is skipped; any other assignment emits, even when the items are
    // identical.
    if (items.isEmpty() && m_items.isEmpty())
        return;
    m_items = items;
    Q_EMIT itemsChanged();
}

void MenuOverflow::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    Q_EMIT hiddenChanged();
}

void MenuOverflow::setTrusted(bool trusted)
{
    if (m_trusted == trusted)
        return;
    m_trusted = trusted;
    Q_EMIT trustedChanged();
}

void MenuOverflow::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void MenuOverflow::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void MenuOverflow::setDividerLength(double length)
{
    if (m_divider)
        m_divider->setLength(length);
}

// --- The divider and Auto ----------------------------------------------------------------

void MenuOverflow::prepare()
{
    // A second call, or a platform without a status bar, does nothing.
    if (m_divider || !m_platform.statusBar)
        return;
    m_divider = m_platform.statusBar->createItem(DividerLength);
    if (!m_divider)
        return;
    // Hidden before it has an image: a status area shows an item as soon as it has both, and
    // one that appears and vanishes again at every start is a stray icon in the tray.
    m_divider->setVisible(false);
    m_divider->setAutosaveName(dividerAutosaveName());
    m_divider->setIcon(m_platform.statusIcon ? m_platform.statusIcon(QStringLiteral("chevron.left")) : QIcon(),
                       QStringLiteral("Tavelin overflow divider"));
    m_divider->setToolTip(m_divider->canResize() ? QStringLiteral("Drag icons to the left of this divider. Click to reveal the group.")
                                                 : HidingUnavailable);
    connect(m_divider.get(), &StatusItem::activated, this, &MenuOverflow::showGroup);
}

void MenuOverflow::shutdown()
{
    // Discards any scan in flight and returns the divider to its normal length before releasing
    // it.
    ++m_generation;
    stopMonitor();
    setForcedHidden(false);
    setHidden(false);
    if (m_divider) {
        m_divider->setLength(DividerLength);
        m_divider.reset();
    }
}

void MenuOverflow::setEnabled(bool on)
{
    if (m_enabled != on) {
        m_enabled = on;
        Q_EMIT enabledChanged();
    }
    // Visibility is set before prepare and again after it, because the divider may not exist yet
    // when turning on.
    if (m_divider)
        m_divider->setVisible(on);

    if (on) {
        prepare();
        if (m_divider)
            m_divider->setVisible(true);
        // Automatic hiding waits out AutoGracePeriod, and the first scan waits RescanDelay.
        m_suppressUntil = now() + AutoGracePeriod;
        after(RescanDelay, [this] { refresh(); });
    } else {
        setForcedHidden(false);
        setHidden(false);
        setDividerLength(DividerLength);
        // group() stays empty until a later refresh measures the divider again.
        m_dividerX.reset();
    }
    configureMonitor();
}

void MenuOverflow::showGroup()
{
    setForcedHidden(false);
    // Keeps automatic hiding off for ShowGroupPeriod, so a revealed group does not vanish on the
    // next tick.
    m_suppressUntil = now() + ShowGroupPeriod;
    setHidden(false);
    setDividerLength(DividerLength);
}

void MenuOverflow::hideGroup()
{
    // Reads trust first, so access just granted or revoked is honoured by the checks below.
    syncPermission();
    if (!m_trusted) {
        setError(QStringLiteral("Enable Tavelin in Accessibility first."));
        return;
    }
    if (!m_enabled || group().isEmpty()) {
        const bool canHide = m_divider && m_divider->canResize();
        setError(canHide ? QStringLiteral(u"Turn on Auto, then drag icons to the left of the ‹ divider.")
                         : HidingUnavailable + u'.');
        return;
    }
    setForcedHidden(true);
    setHidden(true);
    setDividerLength(HidingLength);
    // Negative infinity lifts any grace or show period, so updateHidden keeps the forced group
    // hidden.
    m_suppressUntil = -std::numeric_limits<double>::infinity();
}

void MenuOverflow::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
}

void MenuOverflow::setLeftEdge(double leftEdge)
{
    if (m_leftEdge == leftEdge)
        return;
    m_leftEdge = leftEdge;
    Q_EMIT leftEdgeChanged();
}

void MenuOverflow::setForcedHidden(bool forced)
{
    if (m_forcedHidden == forced)
        return;
    m_forcedHidden = forced;
    Q_EMIT forcedHiddenChanged();
}

void MenuOverflow::updateHidden()
{
    bool wanted = false;
    // Hiding needs Auto, access, the expanded panel and an expired suppression period; then it is
    // either forced or caused by a grouped item overlapping the panel.
    if (m_enabled && m_trusted && m_expanded && now() >= m_suppressUntil) {
        const double panelLeft = m_leftEdge;
        const double panelRight = m_leftEdge + PanelWidth;
        const QList<OverflowItem> grouped = group();
        wanted = m_forcedHidden || std::any_of(grouped.cbegin(), grouped.cend(), [&](const OverflowItem &item) {
                     // Tests overlap on x only; e.g. with the panel starting at 500, an item at
                     // 480 of width 30 reaches 510 and overlaps.
                     return item.x < panelRight && item.x + item.width > panelLeft;
                 });
    }
    if (wanted == m_hidden)
        return;
    setHidden(wanted);
    setDividerLength(wanted ? HidingLength : DividerLength);
}

// --- Discovery ---------------------------------------------------------------------------

void MenuOverflow::refresh()
{
    // During a preview nothing may replace the shown state.
    if (m_previewing)
        return;
    syncPermission();
    if (!m_trusted)
        return;
    if (m_hidden) {
        // Controls pushed off screen cannot be measured: show them, then look again.
        showGroup();
        after(RescanDelay, [this] { refresh(); });
        return;
    }
    // A refresh during a scan is dropped, not queued.
    if (m_isScanning)
        return;

    setScanning(true);
    setError(std::nullopt);
    m_lastScan = now();
    // Measured on the main thread before the scan, so grouping uses the divider position from scan
    // time.
    m_dividerX = measureDivider();
    runScan();
}

void MenuOverflow::runScan()
{
    // The worker gets copies of these values and reaches the controller only through the queued
    // callback.
    const int generation = m_generation;
    const MenuBarStrip strip = menuBarStrip();
    Accessibility *accessibility = m_platform.accessibility;
    const qint64 ownProcess = QCoreApplication::applicationPid();
    QPointer<MenuOverflow> controller(this);
    scanPool().start([=] {
        QList<OverflowItem> result;
        if (accessibility) {
            const QList<AccessibleApplication> applications = accessibility->applications(ownProcess);
            // Without an accessibility layer the result is empty, but it still flows back and ends
            // the scan.
            result = discover(applications, accessibility->trayItems(), ownProcess, strip.screenWidth, strip.topLimit);
        }
        backOnMainThread(controller, [generation, result](MenuOverflow &self) { self.finishScan(generation, result); });
    });
}

void MenuOverflow::finishScan(int generation, const QList<OverflowItem> &result)
{
    // Results from before shutdown, lost access, a preview or destruction carry an old generation
    // and are ignored.
    if (generation != m_generation)
        return;
    setScanning(false);
    // While the group is hidden the positions are not the real ones; the next scan after
    // it is shown will measure them.
    if (!m_hidden) {
        setItems(result);
        updateHidden();
    }
}

std::optional<double> MenuOverflow::measureDivider() const
{
    if (!m_enabled || !m_divider)
        return std::nullopt;
    const std::optional<QRectF> frame = m_divider->buttonFrame();
    // A missing frame, or a left edge that is not above zero (NaN included), leaves the divider
    // unmeasured.
    if (!frame || !(frame->left() > 0))
        return std::nullopt;
    return frame->left();
}

MenuOverflow::MenuBarStrip MenuOverflow::menuBarStrip() const
{
    const Screens *screens = m_platform.screens;
    const std::optional<ScreenDescription> screen = screens ? screens->primaryScreen() : std::nullopt;
    const double screenWidth = screen ? screen->frame.right() : NoScreenWidth;
    const double thickness = screens ? screens->menuBarStripHeight() : DefaultStatusBarThickness;
    const double inset = screen ? screen->topInset : 0;
    return {screenWidth, topLimit(inset, thickness)};
}

// --- The monitor -------------------------------------------------------------------------

bool MenuOverflow::monitorNeeded() const
{
    // viewVisible is set from outside; the monitor also runs while Auto is on or a permission
    // request is pending.
    return viewVisible || m_enabled || m_awaitingPermission;
}

void MenuOverflow::configureMonitor()
{
    // Always rebuilds the timer, so repeated calls restart its interval; previews keep it stopped.
    stopMonitor();
    if (!monitorNeeded() || m_previewing)
        return;
    m_monitor = m_platform.clock->createTimer(this);
    connect(m_monitor, &ClockTimer::timeout, this, &MenuOverflow::monitorTick);
    m_monitor->start(MonitorInterval);
}

void MenuOverflow::stopMonitor()
{
    if (!m_monitor)
        return;
    m_monitor->stop();
    // Deleted later because this may run inside the timer's own timeout.
    m_monitor->deleteLater();
    m_monitor = nullptr;
}

void MenuOverflow::monitorTick()
{
    syncPermission();
    // Rescans only with access, the group shown, and MinimumScanInterval passed since the last
    // scan.
    if (m_trusted && !m_hidden && now() - m_lastScan >= MinimumScanInterval)
        refresh();
    updateHidden();
    // The monitor stops itself once nothing needs it.
    if (!monitorNeeded())
        stopMonitor();
}

// --- Permission and activation -----------------------------------------------------------

void MenuOverflow::syncPermission()
{
    if (m_previewing)
        return;
    const bool answer = m_operations.accessCheck();
    // Acts only on a change: gaining access clears the error and rescans, and losing it voids
    // scans and items and shows everything.
    if (answer == m_trusted)
        return;
    setTrusted(answer);
    if (answer) {
        m_awaitingPermission = false;
        setError(std::nullopt);
        refresh();
    } else {
        ++m_generation;
        setScanning(false);
        setItems({});
        setForcedHidden(false);
        setHidden(false);
        setDividerLength(DividerLength);
    }
}

void MenuOverflow::requestAccess()
{
    const bool granted = m_operations.accessCheck();
    // Keeps the monitor polling until access is granted.
    m_awaitingPermission = !granted;
    if (!granted)
        m_operations.permissionPrompt();
    // The settings page opens whether or not access is already granted; failing to open it sets
    // the error.
    if (m_operations.settingsOpener(accessibilityURL())) {
        setError(std::nullopt);
    } else {
        setError(NoSettingsProgram);
    }
    syncPermission();
    configureMonitor();
}

void MenuOverflow::activate(const OverflowItem &item)
{
    syncPermission();
    if (!m_trusted) {
        setError(QStringLiteral("Accessibility access is required to open this control."));
        return;
    }
    showGroup();
    // The pause lets the divider shrink back before the control is pressed.
    after(ActivationDelay, [this, element = item.element, title = item.title] {
        // Runs on the main thread after the delay; the blocking accessibility press goes to the
        // action pool.
        QPointer<MenuOverflow> controller(this);
        actionPool().start([controller, element, title] {
            bool performed = false;
            if (element) {
                const QStringList actions = element->actionNames().value_or(QStringList());
                // Press is preferred; otherwise show menu is tried, whether or not the element
                // lists it.
                performed = element->performAction(actions.contains(AccessibleNames::PressAction)
                                                       ? AccessibleNames::PressAction
                                                       : AccessibleNames::ShowMenuAction);
            }
            // Only a failure reports back; a success needs no main-thread work.
            if (!performed)
                backOnMainThread(controller, [title](MenuOverflow &self) { self.finishActivation(title, false); });
        });
    });
}

void MenuOverflow::finishActivation(const QString &title, bool performed)
{
    if (!performed)
        setError(QStringLiteral("Could not open ") + title + QStringLiteral(". Refresh controls or use its menu bar icon."));
}

// --- Previews ----------------------------------------------------------------------------

void MenuOverflow::showPreview(const Preview &preview)
{
    // While this is set, refresh, syncPermission and configureMonitor do nothing, so the preview's
    // values stay.
    m_previewing = true;
    ++m_generation;
    stopMonitor();
    // Set directly, skipping setEnabled's divider and monitor work.
    if (m_enabled != preview.enabled) {
        m_enabled = preview.enabled;
        Q_EMIT enabledChanged();
    }
    setTrusted(preview.trusted);
    setScanning(preview.scanning);
    setItems(preview.items);
    setError(preview.error);
}

// --- Helpers -----------------------------------------------------------------------------

void MenuOverflow::after(double seconds, std::function<void()> action)
{
    // Each delayed action gets its own one-shot timer owned by this object and deleted after
    // firing; destroying the controller destroys pending timers, so their actions never run.
    ClockTimer *timer = m_platform.clock->createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &ClockTimer::timeout, this, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(seconds);
}

double MenuOverflow::now() const
{
    return m_platform.clock->uptime();
}

} // namespace Tavelin
