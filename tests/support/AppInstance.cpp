/*
 * Runs the built app as a child process, with HOME and the XDG folders inside its own temporary
 * directory. It drives the app over the session D-Bus and through sibling programs. start launches
 * the app and waits until the app's own process owns the bus name. property and call make blocking
 * bus calls with a 5 s limit. run starts tavelinctl or another binary with the same environment.
 * stop asks the app to end and kills it after 10 s.
 */
#include "AppInstance.h"

#include "app/ControlBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace Tavelin::Testing {

using ControlBus::InterfaceName;
using ControlBus::ObjectPath;
using ControlBus::ServiceName;

AppInstance::AppInstance(const QString &binDirectory)
    : m_bin(binDirectory.isEmpty() ? qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin") : binDirectory)
{
}

AppInstance::~AppInstance()
{
    // Stops the child so no app outlives the test object.
    stop();
}

QProcessEnvironment AppInstance::environment() const
{
    // Starting from the system environment keeps the session's bus and display variables; only the
    // home folders are redirected.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("CODEX_HOME"), m_home.filePath(QStringLiteral("codex")));
    // The app must run on the session's X server, whatever the test itself uses.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

bool AppInstance::writePreferences(const QJsonObject &values) const
{
    QDir().mkpath(configHome() + QStringLiteral("/tavelin"));
    QFile file(configHome() + QStringLiteral("/tavelin/preferences.json"));
    // False if the file cannot be opened or nothing is written.
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(values).toJson()) > 0;
}

bool AppInstance::start()
{
    m_app.setProcessEnvironment(environment());
    m_app.start(m_bin + QStringLiteral("/tavelin"), {});
    if (!m_app.waitForStarted())
        return false;
    // Checking the owner's pid rules out another process already holding the name; if the app
    // exits early the wait runs the full 20 s and fails.
    return waitFor([this] { return m_app.state() == QProcess::Running && nameOwner() == m_app.processId(); }, 20000);
}

void AppInstance::stop()
{
    if (m_app.state() == QProcess::NotRunning)
        return;
    // On Unix terminate sends SIGTERM, giving the app up to 10 s to exit on its own before kill.
    m_app.terminate();
    if (!m_app.waitForFinished(10000)) {
        m_app.kill();
        m_app.waitForFinished();
    }
}

AppInstance::Result AppInstance::run(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(m_bin + QLatin1Char('/') + program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        // A timeout gives the default Result: exit code -1 and no output.
        return {};
    }
    // A crash also reports -1, but its output is still returned.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QVariant AppInstance::property(const QString &name) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(ServiceName, ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << InterfaceName << name;
    const QDBusReply<QVariant> reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    return reply.isValid() ? reply.value() : QVariant();
}

bool AppInstance::call(const QString &method, const QVariantList &arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, method);
    message.setArguments(arguments);
    // True only when a reply arrives; an error reply or a timeout gives false.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

qint64 AppInstance::nameOwner() const
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(ServiceName);
    // 0 when nobody owns the name or the bus query fails.
    return pid.isValid() ? pid.value() : 0;
}

bool AppInstance::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // qWait runs the event loop between checks every 50 ms, so signals and bus traffic keep
        // flowing while polling; the condition is tested at least once.
        QTest::qWait(50);
    }
    return true;
}

} // namespace Tavelin::Testing
