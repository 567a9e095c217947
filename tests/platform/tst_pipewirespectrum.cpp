// The live spectrum's capture on a real PipeWire server (scripts/audio-session.sh): what plays
// into the default output lights its band, the stream follows a new default output, exists only
// while capturing, and a missing or vanishing server ends in failed(), never a hang.
#include "audio/SpectrumAnalyzer.h"
#include "platform/linux/PipeWireSpectrumCapture.h"

#include "Barriers.h"
#include "TestMain.h"
#include "ToneFile.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Plays a file into the audio server until stopped.
std::unique_ptr<QProcess> play(const QString &file, const QString &target = QString())
{
    auto player = std::make_unique<QProcess>();
    QStringList arguments;
    if (!target.isEmpty())
        arguments << QStringLiteral("--target") << target;
    player->start(QStringLiteral("pw-play"), arguments << file);
    return player;
}

void stop(QProcess &player)
{
    player.kill();
    player.waitForFinished(5000);
}

int loudestBand(const QList<float> &levels)
{
    return int(std::max_element(levels.begin(), levels.end()) - levels.begin());
}

// The streams the server lists as recording from something (pactl speaks to pipewire-pulse).
QByteArray recordingStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")});
    pactl.waitForFinished(10000);
    return pactl.readAllStandardOutput();
}

bool capturing()
{
    return recordingStreams().contains(PipeWireSpectrumCapture::NodeName);
}

// What the analyser calls the band holding 1 kHz at the test sink's rate.
int bandOf1kHz()
{
    return SpectrumAnalyzer(48000, 2).bandOf(1000);
}

} // namespace

class PipeWireSpectrumTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVELIN_TEST_SINK"), "run through scripts/audio-session.sh");
        QVERIFY(writeToneFile(m_folder.filePath(QStringLiteral("tone.wav")), 1000, 30));
    }

    void toneIntoTheDefaultOutputLightsItsBand()
    {
        PipeWireSpectrumCapture capture;
        QSignalSpy bands(&capture, &PipeWireSpectrumCapture::bandsCaptured);
        QSignalSpy failed(&capture, &PipeWireSpectrumCapture::failed);
        capture.start();
        QVERIFY(capture.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(capturing(), 10000);

        auto player = play(m_folder.filePath(QStringLiteral("tone.wav")));
        const int band = bandOf1kHz();
        QTRY_VERIFY_WITH_TIMEOUT(!bands.isEmpty() && bands.last().first().value<QList<float>>().value(band) > 0.5f,
                                 10000);
        const QList<float> levels = bands.last().first().value<QList<float>>();
        QCOMPARE(levels.size(), SpectrumAnalyzer::BandCount);
        QCOMPARE(loudestBand(levels), band);
        QVERIFY(failed.isEmpty());

        // A busy main thread, as on a loaded machine: bands captured meanwhile wait in its queue.
        QTest::qSleep(100);
        capture.stop();
        QVERIFY(!capture.isActive());
        // Nothing queued before the stop arrives after it.
        bands.clear();
        QVERIFY(Testing::handlePostedEvents());
        QVERIFY(bands.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!capturing(), 10000);
        stop(*player);
    }

    // A new default output mid-song: the session manager moves the stream, bands keep coming
    // from what plays there.
    void followsANewDefaultOutput()
    {
        QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                     QStringLiteral("sink_name=tavelin-second-output")});
        PipeWireSpectrumCapture capture;
        QSignalSpy bands(&capture, &PipeWireSpectrumCapture::bandsCaptured);
        capture.start();
        QTRY_VERIFY_WITH_TIMEOUT(capturing(), 10000);
        QCOMPARE(QProcess::execute(QStringLiteral("pactl"),
                                   {QStringLiteral("set-default-sink"), QStringLiteral("tavelin-second-output")}),
                 0);
        auto player = play(m_folder.filePath(QStringLiteral("tone.wav")), QStringLiteral("tavelin-second-output"));
        const int band = bandOf1kHz();
        QTRY_VERIFY_WITH_TIMEOUT(!bands.isEmpty() && bands.last().first().value<QList<float>>().value(band) > 0.5f,
                                 10000);
        stop(*player);
        capture.stop();
        QProcess::execute(QStringLiteral("pactl"),
                          {QStringLiteral("set-default-sink"), qEnvironmentVariable("TAVELIN_TEST_SINK")});
    }

    void missingServerFailsAtOnce()
    {
        QTemporaryDir empty;
        const QByteArray saved = qgetenv("PIPEWIRE_RUNTIME_DIR");
        qputenv("PIPEWIRE_RUNTIME_DIR", empty.path().toLocal8Bit());
        PipeWireSpectrumCapture capture;
        QSignalSpy failed(&capture, &PipeWireSpectrumCapture::failed);
        capture.start();
        qputenv("PIPEWIRE_RUNTIME_DIR", saved);
        QVERIFY(failed.wait(5000));
        QVERIFY(!capture.isActive());
    }

    // The server dies while the stream runs: failed() follows and stopping does not hang.
    void vanishingServerFails()
    {
        QTemporaryDir runtime;
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), runtime.path());
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("pipewire"), {});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath(QStringLiteral("pipewire-0"))), 10000);

        const QByteArray saved = qgetenv("PIPEWIRE_RUNTIME_DIR");
        qputenv("PIPEWIRE_RUNTIME_DIR", runtime.path().toLocal8Bit());
        PipeWireSpectrumCapture capture;
        QSignalSpy failed(&capture, &PipeWireSpectrumCapture::failed);
        capture.start();
        qputenv("PIPEWIRE_RUNTIME_DIR", saved);
        QVERIFY(capture.isActive());
        server.kill();
        server.waitForFinished(5000);
        QVERIFY(failed.wait(10000));
        QVERIFY(!capture.isActive());
        capture.stop();
    }

private:
    QTemporaryDir m_folder;
};

TAVELIN_TEST_MAIN(PipeWireSpectrumTest)
#include "tst_pipewirespectrum.moc"
