/*
 * Builds the Bar page over the model's MenuOverflow and keeps it in step with it. Signals for the
 * enabled, trusted, scanning, error and hidden states call refresh(), which recomputes every
 * widget's visibility, text and enabled state from the overflow. itemsChanged calls
 * refreshItems(), which reuses one OverflowItemButton per item and requests missing application
 * icons; these arrive later through applyIcons(). Each user command runs through act(), which
 * clears a held error, runs the action and refreshes. Show and hide events tell the overflow
 * whether the view is visible, and hiddenChanged drives a spring whose value every button follows.
 */
#include "ui/pages/MenuBarTrayPage.h"

#include "core/Model.h"
#include "overflow/MenuOverflow.h"
#include "platform/FileManager.h"
#include "platform/StatusItem.h"
#include "ui/kit/BorderedButton.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/CardScrollArea.h"
#include "ui/kit/MiniSwitch.h"
#include "ui/kit/RoundedTile.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Spring.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/OverflowItemButton.h"
#include "ui/pages/OverflowItemIcons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace Tavelin {

namespace {

constexpr double DotSide = 6;
constexpr double SpinnerDiameter = 10;
constexpr int PageSpacing = 10;
constexpr int StripSpacing = 8;
// Room for the last tile, which sits a little to the right while the group is shown.
constexpr int StripTrailingMargin = int(OverflowItemButton::ShownShift) + 1;

// The returned layout has no parent until it is set on a widget or added to another layout, which
// then owns it.
QHBoxLayout *bareRow(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

MenuBarTrayPage::MenuBarTrayPage(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_overflow(context.model->overflow())
    , m_icons(new OverflowItemIcons(context.model->platform().applicationIcons, this))
    , m_settle(new SpringAnimation(this))
{
    // The build functions also set the member pointers that refresh() uses, so all of them must
    // run before refreshItems() at the end of the constructor.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageSpacing);
    column->addWidget(buildHeader());
    column->addWidget(buildStatusRow());
    column->addWidget(buildTrustedPanel());
    column->addWidget(buildPermissionPanel());
    m_error = new TextLabel(QString(), TextStyle::of(9), Tone::Warning, this);
    m_error->setMaxLines(2);
    column->addWidget(m_error);
    column->addWidget(buildCommandRow());
    column->addStretch(1);
    // Kept so refresh() can move the stretch between the trusted panel and the stretch just added,
    // which is the column's last item.
    m_column = column;

    // The spring starts at rest: 1 while the group is hidden, 0 while it is shown.
    m_settle->jumpTo(m_overflow->hidden() ? 1 : 0);
    // Every existing button follows the spring; buttons made later take its current value when
    // created.
    connect(m_settle, &SpringAnimation::valueChanged, this, [this](double value) {
        for (OverflowItemButton *button : std::as_const(m_buttons))
            button->setSettle(value);
    });
    connect(m_icons, &OverflowItemIcons::found, this, &MenuBarTrayPage::applyIcons);

    // These five signals need only the whole-page refresh; hiddenChanged also starts the settle
    // animation below.
    for (auto signal : {&MenuOverflow::enabledChanged, &MenuOverflow::trustedChanged, &MenuOverflow::isScanningChanged,
                        &MenuOverflow::errorChanged, &MenuOverflow::hiddenChanged}) {
        connect(m_overflow, signal, this, &MenuBarTrayPage::refresh);
    }
    connect(m_overflow, &MenuOverflow::itemsChanged, this, &MenuBarTrayPage::refreshItems);
    connect(m_overflow, &MenuOverflow::hiddenChanged, this, &MenuBarTrayPage::animateSettle);
    // refreshItems() ends with refresh(), so this one call fills both the strip and the rest of
    // the page.
    refreshItems();
}

MenuBarTrayPage::~MenuBarTrayPage() = default;

QString MenuBarTrayPage::explanation(bool canHide)
{
    if (canHide)
        return QStringLiteral(u"Auto shows the ‹ divider. Drag icons to its left to choose the group. "
                              u"All discovered controls are available below.");
    return QStringLiteral("Hiding panel icons is not available on this desktop. "
                          "All discovered controls are available below.");
}

bool MenuBarTrayPage::canHide() const
{
    const StatusItem *divider = m_overflow->divider();
    // With no divider the group cannot be hidden; otherwise the divider's ability to resize
    // decides.
    return divider && divider->canResize();
}

QList<OverflowItemButton *> MenuBarTrayPage::itemButtons() const
{
    return m_buttons;
}

// --- Building ------------------------------------------------------------------------------

QWidget *MenuBarTrayPage::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = bareRow(0);
    header->setLayout(row);
    row->addWidget(new TextLabel(QStringLiteral("Your menu bar, within reach."),
                                 TextStyle::of(19, QFont::Medium, FontDesign::Rounded), Tone::Foreground, header),
                   1);
    m_auto = new MiniSwitch(QStringLiteral("Auto"), header);
    // After the action, refresh() sets the switch back to the overflow's enabled state, so a
    // setEnabled() that did not take shows as the switch returning.
    connect(m_auto, &QAbstractButton::clicked, this,
            [this](bool checked) { act([this, checked] { m_overflow->setEnabled(checked); }); });
    row->addWidget(m_auto);
    return header;
}

QWidget *MenuBarTrayPage::buildStatusRow()
{
    auto *status = new QWidget(this);
    auto *row = bareRow(7);
    status->setLayout(row);
    // The spinner and the dot share this place: refresh() shows the spinner while scanning and the
    // dot otherwise, in the warning tone while untrusted.
    m_spinner = new Spinner(SpinnerDiameter, status);
    row->addWidget(m_spinner);
    m_dot = new RoundedTile(DotSide / 2, Tone::Accent, 1, status);
    m_dot->setObjectName(QStringLiteral("statusDot"));
    m_dot->setFixedSize(int(DotSide), int(DotSide));
    row->addWidget(m_dot);
    m_status = new TextLabel(QString(), TextStyle::of(10, QFont::Medium), Tone::Foreground, status);
    row->addWidget(m_status, 1);
    auto *access = new BorderedButton(QStringLiteral(u"Accessibility…"), 10, status);
    connect(access, &QAbstractButton::clicked, this, [this] {
        act([this] {
            m_overflow->requestAccess();
            // The card gets out of the way of the desktop's settings window. With no settings
            // program to open it stays, to say what to do instead.
            if (!m_overflow->error())
                m_context.model->setExpanded(false);
        });
    });
    row->addWidget(access);
    return status;
}

QWidget *MenuBarTrayPage::buildTrustedPanel()
{
    m_trustedPanel = new QWidget(this);
    auto *column = new QVBoxLayout(m_trustedPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageSpacing);
    m_explanation = new TextLabel(QString(), TextStyle::of(10), Tone::Secondary, m_trustedPanel);
    m_explanation->setMaxLines(0);
    column->addWidget(m_explanation);

    m_strip = new CardScrollArea(Qt::Horizontal, m_trustedPanel);
    auto *strip = new QWidget;
    // The row holds only a stretch at first; refreshItems() inserts buttons before it by index, so
    // they pack to the left.
    m_stripRow = bareRow(StripSpacing);
    m_stripRow->setContentsMargins(0, 0, StripTrailingMargin, 0);
    m_stripRow->addStretch(1);
    strip->setLayout(m_stripRow);
    m_strip->setContent(strip);
    m_strip->setFixedHeight(OverflowItemButton::tileSize().height());
    column->addWidget(m_strip);
    column->addWidget(buildEmptyState(), 1);
    return m_trustedPanel;
}

QWidget *MenuBarTrayPage::buildEmptyState()
{
    // Shown in place of the strip when there are no items and no scan is running.
    m_emptyState = new QWidget(m_trustedPanel);
    auto *column = new QVBoxLayout(m_emptyState);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addStretch(1);
    auto *symbol = new SymbolView(QStringLiteral("menubar.rectangle"), 21, Tone::Foreground, m_emptyState);
    symbol->setWeight(QFont::Light);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("No accessible controls detected yet."), TextStyle::of(10),
                                    Tone::Foreground, m_emptyState),
                      0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Keep your panel visible, then refresh."), TextStyle::of(9),
                                    Tone::Secondary, m_emptyState),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_emptyState;
}

QWidget *MenuBarTrayPage::buildPermissionPanel()
{
    auto *panel = new RoundedTile(12, Tone::Accent, 0.05, this);
    m_permissionPanel = panel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(7);

    auto *title = bareRow(6);
    auto *hand = new SymbolView(QStringLiteral("hand.raised"), 12, Tone::Foreground, panel);
    title->addWidget(hand);
    title->addWidget(new TextLabel(QStringLiteral("Allow Tavelin to access panel controls"),
                                   TextStyle::of(12, QFont::DemiBold), Tone::Foreground, panel),
                     1);
    column->addLayout(title);

    auto *how = new TextLabel(QStringLiteral(u"Turn on assistive technologies in your desktop’s accessibility "
                                             u"settings, or press Accessibility… above."),
                              TextStyle::of(10), Tone::Secondary, panel);
    how->setMaxLines(0);
    column->addWidget(how);

    auto *reveal = new BorderedButton(QStringLiteral("Show Tavelin in File Manager"), 10, panel);
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        // Without a file manager in the card's environment, the button does nothing.
        if (FileManager *files = CardEnvironment::of(this).fileManager())
            files->reveal(QUrl::fromLocalFile(QCoreApplication::applicationFilePath()));
    });
    column->addWidget(reveal, 0, Qt::AlignLeft);

    auto *note = new TextLabel(QStringLiteral(u"With assistive technologies on, apps can read and press other "
                                              u"apps’ controls."),
                               TextStyle::of(9), Tone::Secondary, panel);
    note->setMaxLines(0);
    column->addWidget(note);
    return panel;
}

QWidget *MenuBarTrayPage::buildCommandRow()
{
    auto *commands = new QWidget(this);
    auto *row = bareRow(8);
    commands->setLayout(row);
    m_refresh = new BorderedButton(QStringLiteral("Refresh controls"), 10, commands);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { act([this] { m_overflow->refresh(); }); });
    row->addWidget(m_refresh);
    m_group = new BorderedButton(QStringLiteral("Hide group"), 10, commands);
    // Shows the group while it is hidden and hides it otherwise; refresh() then relabels the
    // button to match.
    connect(m_group, &QAbstractButton::clicked, this, [this] {
        act([this] {
            if (m_overflow->hidden())
                m_overflow->showGroup();
            else
                m_overflow->hideGroup();
        });
    });
    row->addWidget(m_group);
    row->addStretch(1);
    m_turnOff = new BorderedButton(QStringLiteral("Turn off Auto"), 10, commands);
    connect(m_turnOff, &QAbstractButton::clicked, this, [this] { act([this] { m_overflow->setEnabled(false); }); });
    row->addWidget(m_turnOff);
    return commands;
}

// --- State ---------------------------------------------------------------------------------

void MenuBarTrayPage::refresh()
{
    const bool trusted = m_overflow->trusted();
    const bool scanning = m_overflow->isScanning();
    const bool enabled = m_overflow->enabled();
    const bool hidden = m_overflow->hidden();
    const bool hideable = canHide();

    m_auto->setChecked(enabled);
    m_auto->setEnabled(hideable);
    m_auto->setToolTip(hideable ? QString() : AutoUnavailable);
    m_spinner->setVisible(scanning);
    m_dot->setVisible(!scanning);
    m_dot->setFill(trusted ? Tone::Accent : Tone::Warning, 1);
    m_status->setText(m_overflow->status());

    m_trustedPanel->setVisible(trusted);
    m_explanation->setText(explanation(hideable));
    // While a scan runs with no items yet, the strip stays up, still empty; only an idle, empty
    // list shows the empty state.
    const bool showsStrip = !m_items.isEmpty() || scanning;
    m_strip->setVisible(showsStrip);
    m_emptyState->setVisible(!showsStrip);
    // The empty state fills the room left; otherwise everything sits at the top.
    const bool fills = trusted && !showsStrip;
    // When the page fills, the trusted panel takes stretch 1 and the trailing stretch takes 0, so
    // the empty state uses the height left; otherwise the two are swapped.
    m_column->setStretchFactor(m_trustedPanel, fills ? 1 : 0);
    m_column->setStretch(m_column->count() - 1, fills ? 0 : 1);
    m_permissionPanel->setVisible(!trusted);

    // The service's own error wins; the held late error shows only while the service has none.
    const std::optional<QString> error = m_overflow->error() ? m_overflow->error() : m_lateError;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());

    m_refresh->setEnabled(trusted && !scanning);
    m_group->setText(hidden ? QStringLiteral("Show group") : QStringLiteral("Hide group"));
    // Showing a hidden group is always allowed; hiding needs Auto on, access trusted and a
    // non-empty group.
    m_group->setEnabled(hidden || (enabled && trusted && !m_overflow->group().isEmpty()));
    m_turnOff->setEnabled(enabled);
}

void MenuBarTrayPage::act(const std::function<void()> &action)
{
    // Whatever the user does next answers an earlier error.
    m_lateError.reset();
    action();
    // The refresh runs even when the action changes nothing, so the cleared late error disappears
    // at once.
    refresh();
}

void MenuBarTrayPage::refreshItems()
{
    m_items = m_overflow->items();
    // Buttons are kept and given new items; only a longer list makes new ones.
    while (m_buttons.size() > m_items.size()) {
        // The surplus button leaves the layout and hides now, though it is deleted only later from
        // the event loop.
        OverflowItemButton *surplus = m_buttons.takeLast();
        m_stripRow->removeWidget(surplus);
        surplus->hide();
        surplus->deleteLater();
    }
    QWidget *strip = m_strip->widget();
    // Each new button captures its index. Buttons are only ever removed from the end, so the
    // button at index i always stands for item i.
    while (m_buttons.size() < m_items.size()) {
        auto *button = new OverflowItemButton(strip);
        const int index = int(m_buttons.size());
        button->setSettle(m_settle->value());
        connect(button, &QAbstractButton::clicked, this, [this, index] { press(index); });
        // Inserting at the button's index keeps it before the row's trailing stretch.
        m_stripRow->insertWidget(index, button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const OverflowItem &item = m_items.at(index);
        OverflowItemButton *button = m_buttons.at(index);
        button->setTitle(item.title);
        button->setOwnIcon(item.icon);
        // Takes whatever icon OverflowItemIcons already holds for the process; icons requested
        // below arrive later through applyIcons().
        button->setApplicationIcon(m_icons->icon(item.processId));
    }
    // Icons are requested only while the page is on screen, and only for items that lack their own
    // icon.
    if (m_onScreen) {
        QList<qint64> processes;
        for (const OverflowItem &item : std::as_const(m_items)) {
            if (item.icon.isNull())
                processes.append(item.processId);
        }
        m_icons->request(processes, iconPixelSize());
    }
    refresh();
}

void MenuBarTrayPage::applyIcons(qint64 processId)
{
    const QImage icon = m_icons->icon(processId);
    // Several items may share one process, and each of them gets the icon.
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        if (m_items.at(index).processId == processId)
            m_buttons.at(index)->setApplicationIcon(icon);
    }
}

void MenuBarTrayPage::animateSettle()
{
    const double target = m_overflow->hidden() ? 1 : 0;
    // Off screen or with reduced motion, the spring moves to its target without animating.
    const bool animated = m_onScreen && !CardEnvironment::of(this).reduceMotion();
    m_settle->animateTo(target, SettleResponse, SettleDamping, animated);
}

void MenuBarTrayPage::press(int index)
{
    // The index comes from a button's capture and is ignored if the list has since shrunk below
    // it.
    if (index < 0 || index >= m_items.size())
        return;
    // The item is copied, so the action does not depend on m_items while it runs.
    const OverflowItem item = m_items.at(index);
    // The card closes first, so the control's menu opens on a clear screen.
    act([this, item] {
        m_context.model->setExpanded(false);
        m_overflow->activate(item);
    });
}

int MenuBarTrayPage::iconPixelSize() const
{
    // The icon side in points times the device pixel ratio, rounded up: at a side of 18 and ratio
    // 1.25, 22.5 becomes 23 pixels.
    return int(std::ceil(OverflowItemButton::IconSide * devicePixelRatioF()));
}

// --- On and off screen ---------------------------------------------------------------------

void MenuBarTrayPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Further show events without a hide in between do nothing.
    if (m_onScreen)
        return;
    m_onScreen = true;
    // Saved before the refresh below, which clears the service's error. If the new scan reports no
    // error, the saved one is kept as the late error; if the scan reports its own, that one is
    // shown and nothing is held.
    const std::optional<QString> waiting = m_overflow->error();
    // Marked visible before the monitor is configured, so the monitor is set up for a page on
    // screen.
    m_overflow->viewVisible = true;
    m_overflow->syncPermission();
    m_overflow->configureMonitor();
    m_overflow->refresh();
    m_lateError = m_overflow->error() ? std::nullopt : waiting;
    // Runs now that m_onScreen is set, so missing icons are requested as well.
    refreshItems();
}

void MenuBarTrayPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_onScreen)
        return;
    m_onScreen = false;
    // Dropped on hiding; the next showEvent() captures a fresh one.
    m_lateError.reset();
    m_overflow->viewVisible = false;
    m_overflow->configureMonitor();
    // The spring comes to rest at the current state, so the next showing starts settled instead of
    // replaying a glide.
    m_settle->jumpTo(m_overflow->hidden() ? 1 : 0);
}

} // namespace Tavelin
