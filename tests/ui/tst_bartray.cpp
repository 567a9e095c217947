// The Bar page over fakes of the accessibility layer, the tray, application icons and the
// file manager: what it shows for each state of the overflow, its hooks, and its commands.
#include "AccessibleFakes.h"
#include "Barriers.h"
#include "CardFixture.h"
#include "FakeStatusBar.h"
#include "TestMain.h"

#include "overflow/MenuOverflow.h"
#include "platform/ApplicationIcons.h"
#include "platform/DetachedWorker.h"
#include "platform/FileManager.h"
#include "ui/CardContent.h"
#include "ui/PageArea.h"
#include "ui/kit/BorderedButton.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/CardScrollArea.h"
#include "ui/kit/MiniSwitch.h"
#include "ui/kit/RoundedTile.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/MenuBarTrayPage.h"
#include "ui/pages/OverflowItemButton.h"
#include "ui/pages/OverflowItemIcons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <future>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// The role given to every fake control made in this file.
const QString Button = QStringLiteral("AXButton");
// The process id of the application that owns the controls BarCard makes; tests list it in
// FakeApplicationIcons::withIcon to give that application an icon.
constexpr qint64 Process = 4242;
// The divider's left edge; the expanded card spans 410…1030 on the 1440-point screen.
constexpr double DividerX = 900;

// Application icons answered from a table, remembering which thread asked.
class FakeApplicationIcons final : public ApplicationIcons
{
public:
    // Records the calling thread under the mutex, because lookups run on worker threads while the
    // test reads the list. Returns a red square of the requested size only for process ids in
    // withIcon, and a null image for all others.
    QImage icon(qint64 processId, int pixelSize) const override
    {
        QMutexLocker lock(&mutex);
        threads.append(QThread::currentThread());
        if (!withIcon.contains(processId))
            return {};
        QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }
    QImage themeIcon(const QStringList &, int) const override { return {}; }

    QList<qint64> withIcon;
    mutable QMutex mutex;
    mutable QList<QThread *> threads;
};

// Application icons whose lookup hangs until let go, as a lookup stuck on a file would.
class HangingIcons final : public ApplicationIcons
{
public:
    // Counts the call and signals entered, so the test knows a lookup has begun, then blocks until
    // the test releases letGo once for it.
    QImage icon(qint64, int) const override
    {
        calls.fetch_add(1);
        entered.release();
        letGo.acquire();
        return {};
    }
    QImage themeIcon(const QStringList &, int) const override { return {}; }

    mutable std::atomic<int> calls = 0;
    mutable QSemaphore entered;
    mutable QSemaphore letGo;
};

// Records each URL it is asked to reveal, in order, instead of opening a file manager.
class FakeFileManager final : public FileManager
{
public:
    void reveal(const QUrl &file) override { revealed.append(file); }
    QList<QUrl> revealed;
};

// The card on the Bar page, with one application showing controls at the given x positions.
struct BarCard
{
    // The fakes are declared before card, so they exist before the fixture runs its services
    // callback. That callback points the context at them before the Model is built, and sets the
    // status bar's resizability and the divider frame at DividerX. card must stay the last member.
    explicit BarCard(const QList<double> &positions = {500, 1200}, bool resizable = false, bool reduceMotion = true)
        : card(QStringList{QStringLiteral("Bar")}, reduceMotion, QString(), [this, resizable](PlatformContext &context) {
            context.accessibility = &accessibility;
            context.statusBar = &statusBar;
            context.screens = &screens;
            context.applicationIcons = &icons;
            statusBar.resizable = resizable;
            statusBar.nextFrame = QRectF(DividerX, 0, 22, 22);
        })
    {
        // The file manager is set on the view's environment rather than the platform context,
        // after the view exists.
        card.view->environment()->setFileManager(&files);
        setControls(positions);
        card.model->overflow()->prepare();
    }

    // Opens the gate, so a scan held by closeGate can finish before the fakes are destroyed.
    ~BarCard() { accessibility.openGate(); }

    // Replaces the application list with one application under Process, holding one 24 by 22
    // control per x. A null title gives each control "Control at x"; any other title, even an
    // empty one, is used as given. elements is never cleared, so the indexes from the first call
    // stay valid. For example, {500, 1200} makes elements 0 and 1, titled "Control at 500" and
    // "Control at 1200".
    void setControls(const QList<double> &positions, const QString &title = {})
    {
        AccessibleElementList controls;
        for (double x : positions) {
            auto control = FakeElement::control(Button, QRectF(x, 0, 24, 22));
            control->set(AccessibleNames::Title, title.isNull() ? QStringLiteral("Control at %1").arg(x) : title);
            controls.append(control);
            elements.append(control);
        }
        accessibility.apps = {fakeApplication(Process, controls)};
    }

    // Opens the card on the Bar page and waits for the first scan.
    void open()
    {
        // Bar is chosen by hand before the card expands, so that page is the one on screen when it
        // opens.
        card.model->setManualSelection(true);
        card.model->setSelected(QStringLiteral("Bar"));
        card.expand();
        QVERIFY(QTest::qWaitFor([this] { return !overflow()->isScanning(); }));
        QApplication::processEvents();
    }

    MenuOverflow *overflow() const { return card.model->overflow(); }
    MenuBarTrayPage *page() const
    {
        return qobject_cast<MenuBarTrayPage *>(card.view->content()->pageArea()->page(QStringLiteral("Bar")));
    }
    // Null when the page has no child named statusDot.
    RoundedTile *dot() const { return page()->findChild<RoundedTile *>(QStringLiteral("statusDot")); }
    // Exact match against the visible label and button texts.
    bool shows(const QString &text) const { return card.visibleTexts().contains(text); }

    FakeAccessibility accessibility;
    FakeStatusBar statusBar;
    FakeScreens screens;
    FakeApplicationIcons icons;
    FakeFileManager files;
    QList<std::shared_ptr<FakeElement>> elements;
    CardFixture card;
};

// The titles the page shows for the empty state and for the permission panel.
const QString EmptyTitle = QStringLiteral("No accessible controls detected yet.");
const QString PermissionTitle = QStringLiteral("Allow Tavelin to access panel controls");

} // namespace

class BarTrayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Five lookups are queued on one OverflowItemIcons, and the first one hangs. Deleting the
    // object must not wait for that lookup, must not start the other four, and the worker must
    // still end once the lookup is let go.
    void aHangingIconLookupHoldsUpNeitherTheEndNorMoreThreads()
    {
        HangingIcons icons;
        auto *lookups = new OverflowItemIcons(&icons);
        lookups->request({1, 2, 3, 4, 5}, 26);
        QVERIFY(icons.entered.tryAcquire(1, 5000));
        // The delete runs on a std::async thread, so a destructor that blocked could be timed
        // without hanging the test thread.
        std::future<void> ended = std::async(std::launch::async, [lookups] { delete lookups; });
        // Measured before letGo is released, so it reflects deletion while the lookup is still
        // stuck.
        const bool prompt = ended.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        // Five releases cover every lookup that could have entered, so no worker stays blocked.
        icons.letGo.release(5);
        ended.wait();
        QVERIFY(prompt);
        // The lookups queued behind the hanging one were never started.
        QVERIFY(DetachedWorker::finishAll(QDeadlineTimer(5000)));
        // finishAll waits up to 5 seconds for detached workers. A count of one shows that the four
        // queued lookups were dropped, not run.
        QCOMPARE(icons.calls.load(), 1);
    }

    // The overflow service is told whether the Bar page is on screen, and its monitor runs only
    // when it is, unless a permission request is still waiting.
    void hooksFollowThePageOnAndOffScreen()
    {
        BarCard bar;
        MenuOverflow *overflow = bar.overflow();
        QVERIFY(!overflow->viewVisible);
        bar.open();
        QVERIFY(overflow->viewVisible);
        QVERIFY(overflow->isMonitoring());
        // Opening the page makes exactly one scan, which finds the two default controls.
        QCOMPARE(bar.accessibility.scans.load(), 1);
        QCOMPARE(overflow->items().size(), 2);

        // Another page: off screen, and with Auto off and nothing asked, no monitor.
        QVERIFY(bar.card.click(QStringLiteral("Theme gallery")));
        // Clicking another page's control takes Bar off screen.
        QVERIFY(!overflow->viewVisible);
        QVERIFY(!overflow->isMonitoring());

        // Back, then the card closes.
        bar.card.model->setSelected(QStringLiteral("Bar"));
        QApplication::processEvents();
        QVERIFY(overflow->viewVisible && overflow->isMonitoring());
        bar.card.collapse();
        QVERIFY(!overflow->viewVisible);
        QVERIFY(!overflow->isMonitoring());

        // While a permission request is outstanding the monitor keeps watching.
        bar.accessibility.trusted = false;
        bar.open();
        // Asking for permission collapses the card, yet monitoring stays on, so a later grant can
        // be noticed.
        QVERIFY(bar.card.click(QStringLiteral(u"Accessibility…")));
        QVERIFY(!bar.card.model->expanded());
        QVERIFY(!overflow->viewVisible);
        QVERIFY(overflow->isMonitoring());
    }

    // Without access, the page shows the permission panel in place of the strip, sets a warning
    // dot, disables Refresh and never scans.
    void untrustedShowsThePermissionPanel()
    {
        BarCard bar;
        bar.accessibility.trusted = false;
        bar.open();
        QVERIFY(bar.shows(PermissionTitle));
        QVERIFY(bar.shows(QStringLiteral("Accessibility access required")));
        QVERIFY(bar.shows(QStringLiteral("Show Tavelin in File Manager")));
        QVERIFY(!bar.shows(EmptyTitle));
        QVERIFY(!bar.page()->strip()->isVisible());
        QCOMPARE(bar.dot()->tone(), Tone::Warning);
        QVERIFY(!bar.card.control<BorderedButton>(QStringLiteral("Refresh controls"))->isEnabled());
        QCOMPARE(bar.accessibility.scans.load(), 0);

        // Granted while the page is shown: the next monitor tick notices and scans.
        bar.accessibility.trusted = true;
        // The platform clock is a fake, so time moves only when the test advances it. One
        // MonitorInterval lets the monitor see the grant, and the scan that follows ends on its
        // own, hence the QTRY wait.
        bar.card.platform.clock.advance(MenuOverflow::MonitorInterval);
        QTRY_VERIFY(!bar.overflow()->isScanning() && bar.overflow()->items().size() == 2);
        QVERIFY(!bar.shows(PermissionTitle));
        QCOMPARE(bar.dot()->tone(), Tone::Accent);
        QCOMPARE(bar.page()->itemButtons().size(), 2);
    }

    // An empty position list means the one application has no controls, so the first scan finds
    // nothing.
    void emptyStateOnlyWithoutItemsAndScan()
    {
        BarCard bar(QList<double>{});
        bar.open();
        QVERIFY(bar.shows(EmptyTitle));
        QVERIFY(bar.shows(QStringLiteral("Keep your panel visible, then refresh.")));
        QVERIFY(!bar.page()->strip()->isVisible());
        QVERIFY(bar.shows(QStringLiteral("No accessible menu bar controls found")));

        // During a scan the (empty) strip takes its place, and refreshing is not offered twice.
        bar.accessibility.closeGate();
        // With the gate closed, the scan started by Refresh stays in progress, so the page's
        // in-progress state can be inspected before the gate opens again.
        QVERIFY(bar.card.click(QStringLiteral("Refresh controls")));
        QVERIFY(bar.overflow()->isScanning());
        QVERIFY(bar.page()->strip()->isVisible());
        QVERIFY(!bar.shows(EmptyTitle));
        QVERIFY(bar.card.control(QStringLiteral("In progress")));
        QVERIFY(!bar.dot()->isVisible());
        QVERIFY(!bar.card.control<BorderedButton>(QStringLiteral("Refresh controls"))->isEnabled());
        bar.accessibility.openGate();
        QTRY_VERIFY(!bar.overflow()->isScanning());
        QVERIFY(bar.shows(EmptyTitle));
    }

    // Each block builds its own BarCard, so the first card and its fakes are gone before the
    // second one is made.
    void autoFollowsWhetherTheTrayCanResize()
    {
        {
            BarCard bar({500}, false);
            bar.open();
            auto *autoSwitch = bar.card.control<MiniSwitch>(QStringLiteral("Auto"));
            QVERIFY(autoSwitch && !autoSwitch->isChecked() && !autoSwitch->isEnabled());
            QCOMPARE(autoSwitch->toolTip(), QStringLiteral("Hiding panel icons is not available on this desktop"));
            QVERIFY(bar.shows(MenuBarTrayPage::explanation(false)));
            // click returns false because the Auto switch is disabled, so Auto stays off.
            QVERIFY(!bar.card.click(QStringLiteral("Auto")));
            QVERIFY(!bar.overflow()->enabled());
            QVERIFY(!bar.card.control(QStringLiteral("Hide group"))->isEnabled());
            QVERIFY(!bar.card.control(QStringLiteral("Turn off Auto"))->isEnabled());
            QVERIFY(!bar.shows(QStringLiteral("1 controls tucked away")));
        }
        {
            // A tray that can widen the divider gets the whole behaviour.
            BarCard bar({500}, true);
            bar.open();
            auto *autoSwitch = bar.card.control<MiniSwitch>(QStringLiteral("Auto"));
            QVERIFY(autoSwitch->isEnabled());
            QVERIFY(autoSwitch->toolTip().isEmpty());
            QVERIFY(bar.shows(MenuBarTrayPage::explanation(true)));
            QVERIFY(bar.card.click(QStringLiteral("Auto")));
            QVERIFY(bar.overflow()->enabled());
            QVERIFY(autoSwitch->isChecked());
            QVERIFY(bar.card.control(QStringLiteral("Turn off Auto"))->isEnabled());
            QVERIFY(bar.card.click(QStringLiteral("Turn off Auto")));
            QVERIFY(!bar.overflow()->enabled());
            QVERIFY(!autoSwitch->isChecked());
        }
    }

    // With DividerX at 900, controls at 1000 and 1200 lie right of the divider and leave the group
    // empty, while a control at 500 forms a group of one. Hide group is enabled only when Auto is
    // on and the group is not empty.
    void hideGroupEnabling_data()
    {
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("auto off") << false << QList<double>{500} << false;
        QTest::newRow("auto on, nothing left of the divider") << true << QList<double>{1000, 1200} << false;
        QTest::newRow("auto on, a control in the group") << true << QList<double>{500, 1200} << true;
    }

    // BarCard's default reduced motion lets settle values jump straight to their ends.
    void hideGroupEnabling()
    {
        QFETCH(bool, autoOn);
        QFETCH(QList<double>, positions);
        QFETCH(bool, enabled);
        BarCard bar(positions, true);
        bar.open();
        if (autoOn) {
            QVERIFY(bar.card.click(QStringLiteral("Auto")));
            // Turning Auto on leads to another scan only after RescanDelay on the fake clock. The
            // wait and the event round let the page update the Hide group button.
            bar.card.platform.clock.advance(MenuOverflow::RescanDelay);
            QTRY_VERIFY(!bar.overflow()->isScanning());
            QApplication::processEvents();
        }
        auto *hide = bar.card.control<BorderedButton>(QStringLiteral("Hide group"));
        QVERIFY(hide);
        QCOMPARE(hide->isEnabled(), enabled);
        if (!enabled)
            return;
        // Hidden on request: the strip settles in place (at once under reduce motion), and the
        // button offers the group back.
        bar.card.platform.clock.advance(MenuOverflow::AutoGracePeriod);
        // The clock is first moved past AutoGracePeriod, as in settlingSpringsWithMotion, before
        // hiding is asked for.
        QVERIFY(bar.card.click(QStringLiteral("Hide group")));
        QVERIFY(bar.overflow()->hidden());
        QVERIFY(bar.card.control(QStringLiteral("Show group")));
        QVERIFY(bar.shows(QStringLiteral("1 controls tucked away")));
        for (OverflowItemButton *button : bar.page()->itemButtons())
            QCOMPARE(button->settle(), 1.0);
        QVERIFY(bar.card.click(QStringLiteral("Show group")));
        QVERIFY(!bar.overflow()->hidden());
        for (OverflowItemButton *button : bar.page()->itemButtons())
            QCOMPARE(button->settle(), 0.0);
    }

    // Same path as hideGroupEnabling, but with reduced motion off, so the settle value moves with
    // the fake clock instead of jumping.
    void settlingSpringsWithMotion()
    {
        BarCard bar({500}, true, false);
        bar.open();
        QVERIFY(bar.card.click(QStringLiteral("Auto")));
        bar.card.platform.clock.advance(MenuOverflow::RescanDelay);
        QTRY_VERIFY(!bar.overflow()->isScanning() && !bar.overflow()->group().isEmpty());
        bar.card.platform.clock.advance(MenuOverflow::AutoGracePeriod);
        QApplication::processEvents();
        QVERIFY(bar.card.click(QStringLiteral("Hide group")));
        OverflowItemButton *button = bar.page()->itemButtons().constFirst();
        // Just after the click the value is still below 0.5; 0.1 clock units later it is strictly
        // between 0 and 1; 0.6 units after that, 0.7 in all, it is exactly 1.
        QVERIFY(button->settle() < 0.5);
        bar.card.platform.clock.advance(0.1);
        QVERIFY(button->settle() > 0 && button->settle() < 1); // on its way
        bar.card.platform.clock.advance(0.6); // past the spring's settling time
        QCOMPARE(button->settle(), 1.0);
    }

    // Pressing an item collapses the card at once, but the accessible action waits for
    // ActivationDelay on the fake clock.
    void itemPressCollapsesThenPressesAfterTheDelay()
    {
        BarCard bar({500, 1200});
        bar.open();
        QCOMPARE(bar.page()->itemButtons().size(), 2);
        QVERIFY(bar.card.click(QStringLiteral("Control at 1200")));
        QVERIFY(!bar.card.model->expanded());
        // Finishing background work first shows that nothing but the clock triggers the press.
        // Only the pressed element, index 1 at x 1200, then gets the AXPress action.
        QVERIFY(Testing::finishBackgroundWork());
        QVERIFY(bar.elements.at(1)->performed().isEmpty());
        bar.card.platform.clock.advance(MenuOverflow::ActivationDelay);
        QTRY_COMPARE(bar.elements.at(1)->performed(), QStringList{QStringLiteral("AXPress")});
        QVERIFY(bar.elements.at(0)->performed().isEmpty());
    }

    // With performSucceeds false, the delayed press fails and the service reports an error that
    // names the control's title.
    void pressFailureShowsTheError()
    {
        BarCard bar({500});
        bar.elements.constFirst()->performSucceeds = false;
        bar.open();
        QVERIFY(bar.card.click(QStringLiteral("Control at 500")));
        bar.card.platform.clock.advance(MenuOverflow::ActivationDelay);
        const QString error = QStringLiteral("Could not open Control at 500. Refresh controls or use its menu bar icon.");
        QTRY_COMPARE(bar.overflow()->error(), std::optional(error));
        // Reopened: the scan the page starts clears the service's error, but the page keeps
        // saying what went wrong until the user does something.
        bar.card.expand();
        // Expanding starts a scan that clears the service's error, but the page's warning label,
        // limited to two lines, stays until Refresh is clicked.
        QTRY_VERIFY(!bar.overflow()->isScanning());
        QCOMPARE(bar.overflow()->error(), std::nullopt);
        auto *label = qobject_cast<TextLabel *>(bar.card.control(error));
        QVERIFY(label);
        QCOMPARE(label->tone(), Tone::Warning);
        QCOMPARE(label->maxLines(), 2);
        QVERIFY(bar.card.click(QStringLiteral("Refresh controls")));
        QVERIFY(!bar.card.control(error));
    }

    // In the untrusted state, the Accessibility button collapses the card, prompts once and opens
    // settings once.
    void accessibilityButtonCollapsesAndAsks()
    {
        BarCard bar;
        bar.accessibility.trusted = false;
        bar.open();
        QVERIFY(bar.card.click(QStringLiteral(u"Accessibility…")));
        QVERIFY(!bar.card.model->expanded());
        QCOMPARE(bar.accessibility.prompts, 1);
        QCOMPARE(bar.accessibility.openedSettings.size(), 1);
    }

    // When the settings cannot be opened, the card stays expanded and shows the NoSettingsProgram
    // advice as the error instead.
    void accessibilityWithoutSettingsKeepsTheCardAndSaysWhatToDo()
    {
        BarCard bar;
        bar.accessibility.trusted = false;
        bar.accessibility.settingsOpen = false;
        bar.open();
        QVERIFY(bar.card.click(QStringLiteral(u"Accessibility…")));
        QVERIFY(bar.card.model->expanded());
        QCOMPARE(bar.accessibility.prompts, 1);
        const QString advice = MenuOverflow::NoSettingsProgram;
        QVERIFY(advice.contains(QStringLiteral("gsettings set org.gnome.desktop.interface toolkit-accessibility true")));
        QCOMPARE(bar.overflow()->error(), std::optional(advice));
        auto *label = qobject_cast<TextLabel *>(bar.card.control(advice));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        // The whole advice fits the error's two lines.
        const QStringList lines = label->visibleLines(label->width());
        // Joining the label's visible lines with spaces must give back the whole advice, so
        // nothing was cut off at that width.
        QCOMPARE(lines.join(u' '), advice);

        // Assistive technologies turned on from a terminal: the card shows the controls.
        bar.accessibility.trusted = true;
        bar.card.platform.clock.advance(MenuOverflow::MonitorInterval);
        QTRY_VERIFY(!bar.card.control(advice));
        QVERIFY(bar.card.model->expanded());
    }

    // The reveal request must be exactly one file URL to this test's own executable.
    void revealsTheExecutable()
    {
        BarCard bar;
        bar.accessibility.trusted = false;
        bar.open();
        QVERIFY(bar.card.click(QStringLiteral("Show Tavelin in File Manager")));
        QCOMPARE(bar.files.revealed, QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationFilePath())});
    }

    // Two applications, one with an icon and one without. Each needs one icon lookup, and every
    // lookup must run off the main thread.
    void iconsAreLookedUpOffTheMainThread()
    {
        BarCard bar({500});
        bar.icons.withIcon = {Process};
        AccessibleElementList others{FakeElement::control(Button, QRectF(700, 0, 24, 22))};
        bar.accessibility.apps.append(fakeApplication(77, others, QStringLiteral("Iconless")));
        bar.open();
        const QList<OverflowItemButton *> buttons = bar.page()->itemButtons();
        QCOMPARE(buttons.size(), 2);
        QTRY_VERIFY(buttons.at(0)->hasIcon());
        QTRY_COMPARE(bar.page()->icons()->pending(), 0);
        QVERIFY(!buttons.at(1)->hasIcon());
        // The control has no title of its own, so its button shows the application's name.
        QCOMPARE(buttons.at(1)->title(), QStringLiteral("Iconless"));
        // Held while reading threads, since lookups append to it under the same mutex.
        QMutexLocker lock(&bar.icons.mutex);
        QCOMPARE(bar.icons.threads.size(), 2);
        for (QThread *thread : std::as_const(bar.icons.threads))
            QVERIFY(thread != QApplication::instance()->thread());
    }

    // One control with a 10,000-character title, four applications with 125 one-point-wide
    // controls each at x 0 to 499, and one untitled control in an application with an empty name:
    // 1 + 500 + 1 = 502 buttons.
    void hostileTitlesAndManyItems()
    {
        BarCard bar({500}, false);
        const QString huge(10000, QLatin1Char('W'));
        bar.setControls({500}, huge);
        // 500 controls from four applications (discovery reads 128 children of an element).
        for (int application = 0; application < 4; ++application) {
            AccessibleElementList controls;
            for (int index = 0; index < 125; ++index)
                controls.append(FakeElement::control(Button, QRectF(application * 125 + index, 0, 1, 22)));
            bar.accessibility.apps.append(fakeApplication(100 + application, controls));
        }
        auto blank = FakeElement::control(Button, QRectF(600, 0, 24, 22));
        blank->set(AccessibleNames::Title, QString());
        bar.accessibility.apps.append(fakeApplication(99, {blank}, QStringLiteral("")));
        bar.open();

        const QList<OverflowItemButton *> buttons = bar.page()->itemButtons();
        QCOMPARE(buttons.size(), 502);
        OverflowItemButton *longest = nullptr;
        for (OverflowItemButton *button : buttons) {
            if (button->title() == huge)
                longest = button;
        }
        QVERIFY(longest);
        // The tooltip is capped at MaximumNameLength, the shown title is cut to fit TitleWidth,
        // and the tile keeps its fixed size however long the title is.
        QVERIFY(longest->toolTip().size() <= OverflowItemButton::MaximumNameLength);
        const QFontMetricsF metrics(longest->font());
        QVERIFY(metrics.horizontalAdvance(longest->shownTitle()) <= OverflowItemButton::TitleWidth);
        QCOMPARE(longest->sizeHint(), OverflowItemButton::tileSize());
        // An application without a name gives its controls the generic title.
        QVERIFY(!bar.card.controls(QStringLiteral("Menu control")).isEmpty());
        // The count line reports all 502 controls and that Auto is off.
        QVERIFY(bar.shows(QStringLiteral(u"502 controls found · Auto is off")));

        // The list shrinks again: surplus buttons go, the rest are reused.
        bar.setControls({500, 1200});
        // setControls replaces the whole application list with one application of two controls, so
        // the refresh leaves two buttons.
        QVERIFY(bar.card.click(QStringLiteral("Refresh controls")));
        QTRY_VERIFY(!bar.overflow()->isScanning());
        QApplication::processEvents();
        QCOMPARE(bar.page()->itemButtons().size(), 2);
        // The first button is the very same object as before, so buttons are reused rather than
        // rebuilt.
        QCOMPARE(bar.page()->itemButtons().constFirst(), buttons.constFirst());
    }
};

TAVELIN_TEST_MAIN(BarTrayTest)
#include "tst_bartray.moc"
