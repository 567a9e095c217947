/*
 * Tests the focus countdown in Model on FakePlatform's fake clock, where advance() moves time
 * forward and fires due timers, so each test toggles, presets or resets the timer and then checks
 * the seconds left, the running state, the deadline, the count of active timers and what
 * completion does. The default length is 1500 s (25:00), and preset(n) sets n minutes. formatTime
 * is checked separately as a pure function.
 */
#include "FakePlatform.h"
#include "TestMain.h"
#include "core/Model.h"

#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

class FocusTimerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After 10.3 s, 1489.7 s are left, which pausing rounds up to 1490; pausing also clears the
    // deadline.
    void pauseRoundsTheSecondsLeftUp()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.toggleTimer();
        platform.clock.advance(10.3);
        model.toggleTimer();
        QCOMPARE(model.remaining(), 1490);
        QCOMPARE(model.running(), false);
        QVERIFY(!model.deadline());

        // Paused: ticks change nothing, and resuming continues from there.
        platform.clock.advance(60);
        QCOMPARE(model.remaining(), 1490);
        model.toggleTimer();
        platform.clock.advance(1.3); // the next tick after one full second
        // Resuming starts from the paused 1490, so one elapsed second gives 1490 − 1.
        QCOMPARE(model.remaining(), 1489);
    }

    // The ticker exists only while the countdown runs: pausing, resetting and running out each
    // stop it.
    void theTickerRunsOnlyWithTheCountdown()
    {
        FakePlatform platform;
        Model model(platform.context());
        QCOMPARE(platform.clock.activeTimerCount(), 0);
        model.toggleTimer();
        QCOMPARE(platform.clock.activeTimerCount(), 1);
        model.toggleTimer();
        QCOMPARE(platform.clock.activeTimerCount(), 0);
        model.toggleTimer();
        model.resetTimer();
        QCOMPARE(platform.clock.activeTimerCount(), 0);
        // preset(1) makes 60 s, so advancing 61 s runs past zero.
        model.preset(1);
        model.toggleTimer();
        platform.clock.advance(61); // runs out
        QCOMPARE(model.running(), false);
        QCOMPARE(platform.clock.activeTimerCount(), 0);
    }

    // preset(50) stops the running countdown and refills it to 50 × 60 = 3000 s.
    void presetStopsAndRefills()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.toggleTimer();
        platform.clock.advance(5);
        model.preset(50);
        QCOMPARE(model.running(), false);
        QCOMPARE(model.duration(), 3000);
        QCOMPARE(model.remaining(), 3000);
        QCOMPARE(model.time(), QStringLiteral("50:00"));
    }

    // Reset refills to the preset length, 15 × 60 = 900, not the default 1500.
    void resetKeepsTheLength()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.preset(15);
        model.toggleTimer();
        platform.clock.advance(30);
        model.resetTimer();
        QCOMPARE(model.running(), false);
        QCOMPARE(model.remaining(), 900);
    }

    // 899.9 s into a 900 s countdown leaves 0.1 s, shown as 1 with no sound yet; another 0.5 s
    // crosses zero, which stops the countdown, plays "Glass", selects Focus and expands the panel
    // once.
    void completion()
    {
        FakePlatform platform;
        Model model(platform.context());
        QList<bool> resizes;
        connect(&model, &Model::panelExpandedChanged, this, [&](bool large) { resizes.append(large); });
        model.preset(15);
        model.toggleTimer();
        platform.clock.advance(899.9);
        QCOMPARE(model.remaining(), 1);
        QVERIFY(platform.sound.played.isEmpty());

        platform.clock.advance(0.5);
        QCOMPARE(model.remaining(), 0);
        QCOMPARE(model.running(), false);
        QVERIFY(!model.deadline());
        QCOMPARE(platform.sound.played, QStringList{QStringLiteral("Glass")});
        QCOMPARE(model.selected(), QStringLiteral("Focus"));
        QCOMPARE(model.expanded(), true);
        QCOMPARE(resizes, QList<bool>{true});

        // The page stays on Focus while the card is open, even when music starts.
        model.updateContext();
        QCOMPARE(model.selected(), QStringLiteral("Focus"));
        platform.clock.advance(5);
        // Time passing after completion plays the sound no more.
        QCOMPARE(platform.sound.played.size(), 1);

        // A finished countdown starts again from its full length.
        model.toggleTimer();
        QCOMPARE(model.remaining(), 900);
        QCOMPARE(model.running(), true);
    }

    // 1500 − 123.4 = 1376.6, rounded up to 1377: the result must match the exact elapsed time,
    // however the ticks fell.
    void lateTicksDoNotAccumulateError()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.toggleTimer();
        platform.clock.advance(123.4);
        QCOMPARE(model.remaining(), 1377);
    }

    void formatting_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("full") << 1500 << "25:00";
        QTest::newRow("padded") << 65 << "01:05";
        QTest::newRow("zero") << 0 << "00:00";
        // Minutes are not folded into hours: 6000 s gives 100:00.
        QTest::newRow("no hours") << 6000 << "100:00";
    }

    void formatting()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(Model::formatTime(seconds), text);
    }
};

TAVELIN_TEST_GUILESS_MAIN(FocusTimerTest)
#include "tst_focustimer.moc"
