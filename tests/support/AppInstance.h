#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>

namespace Tavelin::Testing {

// The real app as a child process, in a home of its own on the test session's bus and
// screen, driven from the outside through its bus name and the tavelinctl beside it.
class AppInstance
{
public:
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // `binDirectory` holds tavelin and tavelinctl: the build tree's by default.
    explicit AppInstance(const QString &binDirectory = QString());
    ~AppInstance();

    QString binDirectory() const { return m_bin; }
    QString configHome() const { return m_home.filePath(QStringLiteral("config")); }
    QProcessEnvironment environment() const;
    QProcess &process() { return m_app; }

    // Stores preferences before the start, as the user would have them.
    bool writePreferences(const QJsonObject &values) const;
    // Starts the app and waits until it answers on the bus under its name.
    bool start();
    void stop();

    // Runs one more program of the bin folder (tavelinctl, a second tavelin) to its end.
    Result run(const QString &program, const QStringList &arguments, int timeoutMs = 15000) const;
    Result ctl(const QStringList &arguments) const { return run(QStringLiteral("tavelinctl"), arguments); }

    // A property of the control interface, read from the bus; invalid when it does not answer.
    QVariant property(const QString &name) const;
    bool call(const QString &method, const QVariantList &arguments = {}) const;
    // The process id that owns the app's bus name, 0 when none does.
    qint64 nameOwner() const;

    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);

private:
    QString m_bin;
    QTemporaryDir m_home;
    QProcess m_app;
};

} // namespace Tavelin::Testing
