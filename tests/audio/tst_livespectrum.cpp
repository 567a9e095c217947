#include "audio/LiveSpectrum.h"
#include "platform/ManualClock.h"
#include "platform/SpectrumCapture.h"

#include "FakeSpectrumCapture.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>


using namespace Tavelin;

using FakeCapture = Testing::FakeSpectrumCapture;

class TestLiveSpectrum : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Listens only while the preference allows it and some view wants the sound.
    void capturesOnlyWhileWantedAndAllowed()
    {
        ManualClock clock;
        FakeCapture capture;
        LiveSpectrum live(&capture, clock);
        QObject strip;
        QObject visual;
        QVERIFY(!capture.active);

        live.setWanted(&strip, true);
        live.setWanted(&visual, true);
        QVERIFY(capture.active);
        QCOMPARE(capture.starts, 1);
        live.setWanted(&strip, false);
        QVERIFY(capture.active);
        live.setWanted(&visual, false);
        QVERIFY(!capture.active);

        live.setWanted(&strip, true);
        live.setEnabled(false);
        QVERIFY(!capture.active);
        QVERIFY(!live.bands());
        live.setEnabled(true);
        QVERIFY(capture.active);

        // A view that goes away without a word lets go too.
        {
            QObject fleeting;
            live.setWanted(&strip, false);
            live.setWanted(&fleeting, true);
            QVERIFY(capture.active);
        }
        QVERIFY(!capture.active);
    }

    // Bands are the sound playing now: stale ones, or ones from before a stop, are not shown.
    void bandsAreFreshOrNothing()
    {
        ManualClock clock;
        FakeCapture capture;
        LiveSpectrum live(&capture, clock);
        QObject strip;
        live.setWanted(&strip, true);
        QVERIFY(!live.bands());

        capture.sound(0.6f);
        QVERIFY(live.bands());
        QCOMPARE(live.bands()->value(7), 0.6f);
        clock.advance(LiveSpectrum::StaleAfter + 0.01);
        QVERIFY(!live.bands());
        capture.sound(0.2f);
        QCOMPARE(live.bands()->value(0), 0.2f);

        live.setWanted(&strip, false);
        capture.sound(0.9f);
        QVERIFY(!live.bands());
        live.setWanted(&strip, true);
        QVERIFY(!live.bands());
    }

    // A refused or lost stream leaves the animation on, and is tried again only when a view
    // asks anew, never in a loop.
    void failureFallsBackUntilAskedAgain()
    {
        ManualClock clock;
        FakeCapture capture;
        LiveSpectrum live(&capture, clock);
        QSignalSpy capturing(&live, &LiveSpectrum::capturingChanged);
        QObject strip;
        QObject visual;
        live.setWanted(&strip, true);
        capture.sound(0.5f);
        capture.breakDown();
        QVERIFY(!live.isCapturing());
        QVERIFY(!live.bands());
        QCOMPARE(capturing.count(), 2);

        live.setWanted(&visual, true);
        QCOMPARE(capture.starts, 1);
        live.setWanted(&visual, false);
        live.setWanted(&strip, false);
        live.setWanted(&strip, true);
        QCOMPARE(capture.starts, 2);
        QVERIFY(capture.active);
    }

    void withoutCaptureNothingHappens()
    {
        ManualClock clock;
        LiveSpectrum live(nullptr, clock);
        QObject strip;
        live.setWanted(&strip, true);
        QVERIFY(!live.isCapturing());
        QVERIFY(!live.bands());
    }
};

TAVELIN_TEST_GUILESS_MAIN(TestLiveSpectrum)
#include "tst_livespectrum.moc"
