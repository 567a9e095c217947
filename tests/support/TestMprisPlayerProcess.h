#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

namespace Tavelin::Testing {

// Runs test-mpris-player as a separate process on the session bus and drives it.
class TestMprisPlayerProcess : public QObject
{
    Q_OBJECT
public:
    explicit TestMprisPlayerProcess(QObject *parent = nullptr);
    ~TestMprisPlayerProcess() override;

    // $TAVELIN_BUILD_DIR/tests/test-mpris-player
    static QString program();

    // Starts the player and waits until it owns its bus name.
    // A basic player lacks seeking, volume, shuffle and repeat.
    bool start(const QString &name, const QString &desktopEntry = QString(), bool basic = false);
    // Sends one command and waits for the player to apply it.
    bool command(const QString &command);
    // A call of `method`, with or without arguments ("SetPosition /track 1000").
    bool waitForCall(const QString &method, int timeoutMs = 5000);
    // The arguments of the last call of `method`, as the player printed them.
    QString lastCall(const QString &method) const;
    QStringList calls() const { return m_calls; }
    // Lets the player leave the bus and waits for it to exit.
    void quit();
    qint64 processId() const { return m_process.processId(); }

private:
    void readOutput();
    bool waitForAnswers(int count, int timeoutMs = 5000);

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_calls;
    int m_answers = 0;
    bool m_ready = false;
};

} // namespace Tavelin::Testing
