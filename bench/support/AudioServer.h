#pragma once

// The private audio server of scripts/audio-session.sh, as the live-spectrum benchmarks use it:
// whether it runs, its daemon's process, whether the app's stream is listed, and a tone to play.

#include "ToneFile.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace Tavelin::Bench {

// The PipeWire daemon's process id, 0 outside an audio session.
inline qint64 audioServerPid()
{
    return qEnvironmentVariableIntValue("TAVELIN_AUDIO_SERVER_PID");
}

// Whether the app's capture stream is listed by the audio server.
inline bool appIsCapturing()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")});
    pactl.waitForFinished(10000);
    return pactl.readAllStandardOutput().contains("tavelin-spectrum");
}

// The loudest band of the app's latest live-spectrum report (TAVELIN_DEBUG_SPECTRUM=1 lines),
// and whether it says it listens.
struct SpectrumReports
{
    bool listening = false;
    double loudest = 0;
    qint64 reports = 0;

    // Takes the lines of a chunk of the app's standard error.
    void read(const QByteArray &chunk)
    {
        m_pending += chunk;
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            if (line == "spectrum-capture on") {
                listening = true;
            } else if (line == "spectrum-capture off") {
                listening = false;
                loudest = 0;
            } else if (line.startsWith("spectrum-bands ")) {
                loudest = line.mid(15).toDouble();
                ++reports;
            }
        }
    }

private:
    QByteArray m_pending;
};

// A tone on the private audio server, started again whenever it ends.
class Tone
{
public:
    Tone()
    {
        m_path = m_folder.filePath(QStringLiteral("tone.wav"));
        Tavelin::Testing::writeToneFile(m_path, 1000, 20);
    }
    ~Tone() { stop(); }

    void start()
    {
        m_running = true;
        m_player = std::make_unique<QProcess>();
        QObject::connect(m_player.get(), &QProcess::finished, &m_context,
                         [this] {
                             QMetaObject::invokeMethod(
                                 &m_context, [this] { if (m_running) start(); }, Qt::QueuedConnection);
                         });
        m_player->start(QStringLiteral("pw-play"), {m_path});
    }
    void stop()
    {
        m_running = false;
        if (!m_player)
            return;
        m_player->disconnect();
        m_player->kill();
        m_player->waitForFinished(5000);
        m_player.reset();
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    QObject m_context;
    bool m_running = false;
    std::unique_ptr<QProcess> m_player;
};

} // namespace Tavelin::Bench
