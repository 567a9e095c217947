/*
 * Checks the clock that turns playing time into a phase in seconds, and how MusicVisual,
 * PlaybackTimeline and CompactMusicBar drive it from a FakeClock. PlaybackClock keeps the sum of
 * closed running intervals in accumulated and the start of the open interval in startedAt; phase
 * adds that open interval up to the given time. The widget tests cover pausing and resuming,
 * reduce motion, hiding and showing, and the frame timer, which must stop whenever nothing moves.
 */
#include "TestMain.h"
#include "ui/visuals/CompactMusicBar.h"
#include "ui/visuals/MiniatureRecord.h"
#include "ui/visuals/MusicVisual.h"
#include "ui/visuals/PlaybackClock.h"
#include "ui/visuals/PlaybackTimeline.h"
#include "ui/visuals/VinylStyle.h"

#include "FakeClock.h"

#include <QApplication>
#include <QTest>

using namespace Tavelin;

class TestPlaybackClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phaseCountsOnlyRunningTime_data();
    void phaseCountsOnlyRunningTime();
    void syncClosesAndOpensIntervals();
    void recordPausesAtHalfTurnAndResumesThere();
    void reduceMotionNeverStartsTheClock();
    void timelineTicksAtThirtyFramesOnlyWhileMoving();
    void showingStartsAFreshClock();
    void compactStripPausesAtPhaseSevenAndAHalf();
};

void TestPlaybackClock::phaseCountsOnlyRunningTime_data()
{
    QTest::addColumn<double>("accumulated");
    QTest::addColumn<int>("startedSecondsAgo"); // -1: stopped
    QTest::addColumn<double>("expected");

    QTest::newRow("stopped") << 4.0 << -1 << 4.0;
    QTest::newRow("running") << 4.0 << 3 << 7.0;
    // A start 30 seconds in the future adds nothing, so the phase stays 4.
    QTest::newRow("started in the future") << 4.0 << -30 << 4.0;
}

void TestPlaybackClock::phaseCountsOnlyRunningTime()
{
    QFETCH(double, accumulated);
    QFETCH(int, startedSecondsAgo);
    QFETCH(double, expected);
    const QDateTime now(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
    PlaybackClock clock{accumulated, std::nullopt};
    if (startedSecondsAgo != -1)
        clock.startedAt = now.addSecs(-startedSecondsAgo);
    QCOMPARE(clock.phase(now), expected);
}

void TestPlaybackClock::syncClosesAndOpensIntervals()
{
    const QDateTime t0(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC);
    PlaybackClock clock;
    clock.sync(true, t0);
    // Closing after 5 seconds adds 5; stopping again while already stopped adds nothing.
    clock.sync(false, t0.addSecs(5));
    QCOMPARE(clock.accumulated, 5.0);
    QVERIFY(!clock.startedAt);
    clock.sync(false, t0.addSecs(50));
    QCOMPARE(clock.accumulated, 5.0);

    // The wall clock was set back while running: that interval adds nothing, never less.
    clock.sync(true, t0.addSecs(60));
    // Running again at an earlier time adds nothing for 60→10 and reopens the interval at 10, so
    // the phase at 12 is 5 + 2 = 7.
    clock.sync(true, t0.addSecs(10));
    QCOMPARE(clock.accumulated, 5.0);
    QCOMPARE(clock.phase(t0.addSecs(12)), 7.0);
}

void TestPlaybackClock::recordPausesAtHalfTurnAndResumesThere()
{
    Testing::FakeClock clock;
    MusicVisual visual(clock);
    visual.show();
    visual.setPlaying(true);
    clock.advance(6);
    // 6 seconds of play is 180 degrees, 30 degrees per second; after one more second it is 210.
    QCOMPARE(VinylStyle::recordAngle(visual.frame().phase), 180.0);

    visual.setPlaying(false);
    clock.advance(20);
    QCOMPARE(visual.frame().phase, 6.0);
    QCOMPARE(VinylStyle::recordAngle(visual.frame().phase), 180.0);
    QVERIFY(!visual.frame().moving);

    visual.setPlaying(true);
    clock.advance(1);
    QCOMPARE(VinylStyle::recordAngle(visual.frame().phase), 210.0);

    // A new style carries on at the same phase.
    visual.setStyle(QStringLiteral("CD"));
    // The new style keeps the phase of 7 seconds.
    QCOMPARE(visual.frame().phase, 7.0);
}

void TestPlaybackClock::reduceMotionNeverStartsTheClock()
{
    Testing::FakeClock clock;
    MusicVisual visual(clock);
    visual.setReduceMotion(true);
    visual.setPlaying(true);
    visual.show();
    clock.advance(10);
    // With reduce motion the phase stays 0 and no timer ticks, yet the frame still reports
    // playing, only not moving.
    QCOMPARE(visual.frame().phase, 0.0);
    QVERIFY(!visual.timeline().isTicking());
    QVERIFY(visual.frame().playing);
    QVERIFY(!visual.frame().moving);

    // Turning reduce motion on mid-play freezes the phase reached so far.
    visual.setReduceMotion(false);
    clock.advance(2);
    visual.setReduceMotion(true);
    clock.advance(5);
    // The 2 seconds reached before reduce motion came back stay frozen.
    QCOMPARE(visual.frame().phase, 2.0);
}

void TestPlaybackClock::timelineTicksAtThirtyFramesOnlyWhileMoving()
{
    Testing::FakeClock clock;
    PlaybackTimeline timeline(clock);
    int frames = 0;
    connect(&timeline, &PlaybackTimeline::frameDue, this, [&frames] { ++frames; });
    timeline.setShown(true);
    clock.advance(1);
    QCOMPARE(frames, 0);
    // Shown but paused, no timer is left running.
    QCOMPARE(clock.activeTimerCount(), 0);

    timeline.setPlaying(true);
    frames = 0;
    clock.advance(1.0 + 1e-6);
    // Just over one second of play yields 29 frames.
    QCOMPARE(frames, 29);

    timeline.setPlaying(false);
    frames = 0;
    clock.advance(3);
    QCOMPARE(frames, 0);
    QCOMPARE(clock.activeTimerCount(), 0);
}

void TestPlaybackClock::showingStartsAFreshClock()
{
    Testing::FakeClock clock;
    MusicVisual visual(clock);
    visual.setPlaying(true);
    visual.show();
    clock.advance(4);
    visual.hide();
    QVERIFY(!visual.timeline().isTicking());
    clock.advance(4);
    visual.show();
    // Showing again starts from phase 0, not the 4 seconds from before.
    QCOMPARE(visual.frame().phase, 0.0);
    clock.advance(1);
    QCOMPARE(visual.frame().phase, 1.0);
}

void TestPlaybackClock::compactStripPausesAtPhaseSevenAndAHalf()
{
    Testing::FakeClock clock;
    CompactMusicBar bar(clock);
    bar.setPlaying(true);
    bar.show();
    clock.advance(7.5);
    bar.setPlaying(false);
    clock.advance(3);
    // For the miniature record, 7.5 seconds is 180 degrees (24 per second); 2.5 more gives 10
    // seconds, which is 240.
    QCOMPARE(MiniatureRecord::angle(bar.frame().phase), 180.0);
    QVERIFY(!bar.timeline().isTicking());
    bar.setPlaying(true);
    clock.advance(2.5);
    QCOMPARE(MiniatureRecord::angle(bar.frame().phase), 240.0);
}

TAVELIN_TEST_MAIN(TestPlaybackClock)
#include "tst_playbackclock.moc"
