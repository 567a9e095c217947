// The real app on a private audio server (scripts/audio-session.sh) with a test player: a tone
// played into the default output moves the strip's live spectrum; the capture exists only while
// a spectrum is on screen and the music plays.
#include "AppInstance.h"
#include "TestMain.h"
#include "TestMprisPlayerProcess.h"
#include "ToneFile.h"

#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin::Testing;

namespace {

// Whether the audio server lists the app's stream as recording.
bool capturing()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")});
    pactl.waitForFinished(10000);
    return pactl.readAllStandardOutput().contains("tavelin-spectrum");
}

// Reads the app's debug lines: whether it listens, and how loud its loudest band is.
class SpectrumLog
{
public:
    explicit SpectrumLog(QProcess &app)
        : m_app(app)
    {
    }

    void read()
    {
        m_buffer += m_app.readAllStandardError();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (line == "spectrum-capture on")
                on = true;
            else if (line == "spectrum-capture off")
                on = false;
            else if (line.startsWith("spectrum-bands "))
                loudest = line.mid(15).toDouble();
        }
    }
    bool listening()
    {
        read();
        return on;
    }
    double level()
    {
        read();
        return loudest;
    }

private:
    QProcess &m_app;
    QByteArray m_buffer;
    bool on = false;
    double loudest = 0;
};

} // namespace

class LiveSpectrumEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toneMovesTheStripAndCaptureFollowsTheScreen()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVELIN_TEST_SINK"), "run through scripts/audio-session.sh");
        QTemporaryDir folder;
        const QString tone = folder.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeToneFile(tone, 1000, 60));

        TestMprisPlayerProcess player;
        QVERIFY(player.start(QStringLiteral("livespectrum")));
        QVERIFY(player.command(QStringLiteral("track Live Song\tLive Artist\t600")));
        QVERIFY(player.command(QStringLiteral("play")));

        qputenv("TAVELIN_DEBUG_SPECTRUM", "1");
        AppInstance app;
        QVERIFY(app.start());
        SpectrumLog log(app.process());

        // Playing, strip shown: the app listens, quietly at first.
        QTRY_VERIFY_WITH_TIMEOUT(log.listening(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(capturing(), 10000);
        QVERIFY(log.level() < 0.3);

        QProcess sound;
        sound.start(QStringLiteral("pw-play"), {tone});
        QTRY_VERIFY_WITH_TIMEOUT(log.level() > 0.5, 10000);

        // Paused: the stream is gone at once.
        QVERIFY(player.command(QStringLiteral("pause")));
        QTRY_VERIFY_WITH_TIMEOUT(!log.listening(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!capturing(), 10000);

        QVERIFY(player.command(QStringLiteral("play")));
        QTRY_VERIFY_WITH_TIMEOUT(log.listening(), 10000);

        // The card covers the strip; its record visual draws no spectrum.
        QVERIFY(app.call(QStringLiteral("Open"), {QStringLiteral("Music")}));
        QTRY_VERIFY_WITH_TIMEOUT(!log.listening(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!capturing(), 10000);
        // The "Live" visual listens while the card shows it.
        QCOMPARE(app.ctl({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("musicStyle"),
                          QStringLiteral("Live")})
                     .exitCode,
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(log.listening(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(capturing(), 10000);
        QVERIFY(app.call(QStringLiteral("Close")));
        // Back to the strip, the sun listens; switched off, nothing does.
        QCOMPARE(app.ctl({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("liveSpectrum"),
                          QStringLiteral("false")})
                     .exitCode,
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(!log.listening(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!capturing(), 10000);

        sound.kill();
        sound.waitForFinished();
        app.stop();
        player.quit();
    }
};

TAVELIN_TEST_MAIN(LiveSpectrumEndToEnd)
#include "tst_livespectrumendtoend.moc"
