// The Bar page against a real application on the private accessibility bus: its buttons are
// listed in the card, and pressing one closes the card and presses the real control.
// Needs the test session (X display and session bus, scripts/session.sh).
#include "CardFixture.h"
#include "StripApplication.h"
#include "TestMain.h"

#include "overflow/MenuOverflow.h"
#include "platform/linux/AtspiAccessibility.h"
#include "ui/CardContent.h"
#include "ui/PageArea.h"
#include "ui/pages/MenuBarTrayPage.h"
#include "ui/pages/OverflowItemButton.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Sets the `IsEnabled` property of `org.a11y.Status` through the standard D-Bus Properties
// interface on the accessibility bus launcher. The reply is not read, so callers wait on
// `isTrusted()` to see the change take effect.
void setAccessibilityEnabled(bool enabled)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Set"));
    // `Properties.Set` takes its value as a D-Bus variant, so the bool is wrapped in
    // `QDBusVariant` rather than sent as a plain boolean.
    message << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(enabled));
    // `QDBus::Block` waits for the reply without running the event loop, for at most 2000 ms, so
    // the property is set before the caller goes on.
    QDBusConnection::sessionBus().call(message, QDBus::Block, 2000);
}

// The longest wait between turns of the event loop while `done` is false.
qint64 longestStall(const std::function<bool()> &done, int timeoutMs)
{
    // The elapsed timer measures the gap between consecutive timer beats. Each beat restarts it,
    // so a gap only grows when the event loop is held up.
    QElapsedTimer since;
    since.start();
    qint64 longest = 0;
    QTimer beat;
    // A 1 ms interval makes any gap well above a few milliseconds a sign of a blocked loop. For
    // example, a synchronous call that hangs for 3 s shows up as one gap of about 3000.
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, &beat, [&] {
        // `restart()` returns the time since the previous restart and resets it, so each beat
        // records exactly one gap.
        longest = std::max(longest, since.restart());
    });
    beat.start();
    (void)QTest::qWaitFor(done, timeoutMs);
    // Returned whether or not `done` became true within the timeout; callers check their condition
    // separately.
    return longest;
}

} // namespace

// Runs against the real accessibility bus. One `AtspiAccessibility` is shared by every test and is
// created once the bus is switched on. A fresh card is built before each test and destroyed after
// it.
class BarTrayAtspiTest : public QObject
{
    Q_OBJECT

private:
    // Lent by raw pointer to each card's platform context. It is declared before `card`, so
    // members are destroyed in reverse order and the card always goes first.
    std::unique_ptr<AtspiAccessibility> accessibility;
    // Handed by address to each card's platform context, so it must outlive the card, which the
    // declaration order ensures.
    FakeScreens screens;
    std::unique_ptr<CardFixture> card;

    // `qobject_cast` yields null if the widget registered as "Bar" is not a `MenuBarTrayPage`.
    MenuBarTrayPage *page() const
    {
        return qobject_cast<MenuBarTrayPage *>(card->view->content()->pageArea()->page(QStringLiteral("Bar")));
    }

    // Refreshes from the page until the application's buttons are listed (it joins the
    // accessibility bus a moment after it appears).
    bool listed(const StripApplication &app, const QStringList &names)
    {
        // Items from this application carry ids that begin with its process id and a dash, e.g.
        // pid 4242 gives "4242-". Controls of other programs on the bus are ignored.
        const QString prefix = QString::number(app.processId()) + QLatin1Char('-');
        // Each round starts a refresh unless a scan is already running, waits up to 5 s for it to
        // finish, then compares titles. A round that times out returns false, so the outer wait
        // simply tries again until 15 s have passed.
        return QTest::qWaitFor(
            [&] {
                MenuOverflow *overflow = card->model->overflow();
                if (!overflow->isScanning())
                    card->click(QStringLiteral("Refresh controls"));
                if (!QTest::qWaitFor([&] { return !overflow->isScanning(); }, 5000))
                    return false;
                QStringList found;
                for (const OverflowItem &item : overflow->items()) {
                    if (item.id.startsWith(prefix))
                        found.append(item.title);
                }
                // The comparison is exact and ordered: a missing, extra or reordered title from
                // this process fails the round.
                return found == names;
            },
            15000);
    }

    void openBar()
    {
        // A manual choice keeps the card on Bar instead of letting the model pick a page by
        // itself.
        card->model->setManualSelection(true);
        card->model->setSelected(QStringLiteral("Bar"));
        card->expand();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without an X display and a session bus there is no accessibility bus to talk to, so the
        // whole case is skipped.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the test session: scripts/session.sh");
        // The bus must be switched on before `AtspiAccessibility` is created. The wait then allows
        // up to 10 s for it to report trusted.
        setAccessibilityEnabled(true);
        accessibility = std::make_unique<AtspiAccessibility>();
        QTRY_VERIFY_WITH_TIMEOUT(accessibility->isTrusted(), 10000);
    }

    void init()
    {
        // Only the Bar module is enabled. The lambda points the card's platform context at the
        // shared accessibility object and fake screens instead of its own.
        card = std::make_unique<CardFixture>(QStringList{QStringLiteral("Bar")}, true, QString(), [this](PlatformContext &context) {
            context.accessibility = accessibility.get();
            context.screens = &screens;
        });
        openBar();
    }

    // Destroys the card after each test so the next one starts from a freshly built card.
    void cleanup() { card.reset(); }

    void itemPressClosesTheCardThenPressesTheControl()
    {
        StripApplication app;
        QVERIFY(app.start());
        QVERIFY(listed(app, {QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        // The page lays out the new list on its next turn of the event loop.
        QTRY_VERIFY(card->control<OverflowItemButton>(QStringLiteral("Beta")));

        QVERIFY(card->click(QStringLiteral("Beta")));
        // The card closes at once on the click, before the control is pressed.
        QVERIFY(!card->model->expanded());
        // The press waits on the card's fake clock, not real time. Just short of
        // `ActivationDelay`, the 300 ms real wait must see no press; the last 0.01 s then lets it
        // through.
        card->platform.clock.advance(MenuOverflow::ActivationDelay - 0.01);
        QVERIFY(!app.waitForLine(QStringLiteral("pressed Beta"), 300));
        card->platform.clock.advance(0.01);
        QVERIFY(app.waitForLine(QStringLiteral("pressed Beta")));
        QVERIFY(!app.lines.contains(QStringLiteral("pressed Alpha")));
        QCOMPARE(card->model->overflow()->error(), std::nullopt);
    }

    void aFrozenApplicationNeverFreezesTheCard()
    {
        StripApplication app;
        QVERIFY(app.start({QStringLiteral("Frozen")}));
        QVERIFY(listed(app, {QStringLiteral("Frozen")}));
        // `SIGSTOP` halts the process, so accessibility calls to it get no answer.
        app.signal(SIGSTOP);

        QVERIFY(card->click(QStringLiteral("Frozen")));
        card->platform.clock.advance(MenuOverflow::ActivationDelay);
        const QString error = QStringLiteral("Could not open Frozen. Refresh controls or use its menu bar icon.");
        // The press goes to a process that never answers. The longest loop stall stays below 100
        // ms only if the card never waits on it synchronously.
        const qint64 stall = longestStall([&] { return card->model->overflow()->error() == error; }, 10000);
        QCOMPARE(card->model->overflow()->error(), std::optional(error));
        QVERIFY2(stall < 100, qPrintable(QString::number(stall)));
        // The click closed the card, so it is opened again to show the error text.
        card->expand();
        QVERIFY(card->visibleTexts().contains(error));
    }

    void accessibilityTurnedOffWhileShown()
    {
        StripApplication app;
        QVERIFY(app.start());
        QVERIFY(listed(app, {QStringLiteral("Alpha"), QStringLiteral("Beta")}));

        // Turning the bus off is seen by `AtspiAccessibility` first. The overflow only learns of
        // it when its monitor runs, which advancing one `MonitorInterval` triggers.
        setAccessibilityEnabled(false);
        QTRY_VERIFY(!accessibility->isTrusted());
        card->platform.clock.advance(MenuOverflow::MonitorInterval);
        QTRY_VERIFY(!card->model->overflow()->trusted());
        QVERIFY(card->model->overflow()->items().isEmpty());
        QVERIFY(card->visibleTexts().contains(QStringLiteral("Accessibility access required")));
        QVERIFY(card->visibleTexts().contains(QStringLiteral("Allow Tavelin to access panel controls")));
        // With access gone, the page drops every item button, not just the listed items.
        QVERIFY(page()->itemButtons().isEmpty());

        // "Accessibility…" turns it back on; the page follows without being reopened. The card
        // closes for the desktop's settings, or, where there are none, stays to say what to do.
        QVERIFY(card->click(QStringLiteral(u"Accessibility…")));
        // Where no settings program exists the overflow reports `NoSettingsProgram` and the card
        // stays open to show it; otherwise the card closes. `advised` selects which of these
        // outcomes is expected.
        const bool advised = card->model->overflow()->error() == std::optional(MenuOverflow::NoSettingsProgram);
        QCOMPARE(card->model->expanded(), advised);
        // The click itself turns accessibility back on; the overflow again notices only after the
        // next monitor interval.
        QTRY_VERIFY(accessibility->isTrusted());
        card->platform.clock.advance(MenuOverflow::MonitorInterval);
        QTRY_VERIFY(card->model->overflow()->trusted());
        QCOMPARE(card->model->overflow()->error(), std::nullopt);
        // The card may have closed for the settings program, so it is reopened on Bar before
        // listing.
        if (!card->model->expanded())
            openBar();
        QVERIFY(listed(app, {QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }
};

TAVELIN_TEST_MAIN(BarTrayAtspiTest)
#include "tst_bartrayatspi.moc"
