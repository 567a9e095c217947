// The real app on the test session's virtual screen, fed what a hostile desktop can feed it:
// a flood of browser change signals over a record of the largest size read, FIFOs in place of
// the files and the database it reads, an adapter frozen when the app is killed, and floods
// and giants on its control interface.
#include "DesktopDriver.h"
#include "TestMain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>

using namespace Tavelin::Testing;

namespace {

const QRect Collapsed(644, 0, 152, 32);
const QString ControlService = QStringLiteral("org.tavelin.Tavelin");
const QString ControlPath = QStringLiteral("/org/tavelin/Tavelin");
const QString ControlInterface = QStringLiteral("org.tavelin.Tavelin1");

QDBusMessage controlCall(const QString &method)
{
    return QDBusMessage::createMethodCall(ControlService, ControlPath, ControlInterface, method);
}

// How long the app takes to answer a read of whether its card is open, on `bus`, and the
// answer; -1 when no answer came within `timeoutMs`.
std::pair<qint64, bool> readExpanded(const QDBusConnection &bus, int timeoutMs = 60000)
{
    QDBusMessage get = QDBusMessage::createMethodCall(ControlService, ControlPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << ControlInterface << QStringLiteral("Expanded");
    QElapsedTimer took;
    took.start();
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {-1, false};
    return {took.elapsed(), reply.arguments().constFirst().value<QDBusVariant>().variant().toBool()};
}

bool makeFifo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

QString processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2, 1));
}

// The adapter among the app's children (its command name is cut to 15 characters).
qint64 adapterOf(qint64 app)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(app));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &child : children.readAll().split(' ')) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("MediaRemoteAdap"))
            return child.trimmed().toLongLong();
    }
    return 0;
}

} // namespace

// Counts the times the app announces that its card opened or closed.
class ExpandedChanges : public QObject
{
    Q_OBJECT
public:
    int count = 0;

public Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface == ControlInterface && changed.contains(QStringLiteral("Expanded")))
            ++count;
    }
};

class HostileInputTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_app;
    QString m_window;

    QString path(const QString &relative) const { return m_home->filePath(relative); }
    QString recordPath() const { return path(QStringLiteral("data/Tavelin/MediaSources/vesperweb.json")); }
    QString preferencesPath() const { return path(QStringLiteral("config/tavelin/preferences.json")); }
    QString codexPath() const { return path(QStringLiteral("codex/state_5.sqlite")); }
    QRect panelGeometry() const { return DesktopDriver::windowGeometry(m_window).value_or(QRect()); }

    bool launch()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home->path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("CODEX_HOME"), path(QStringLiteral("codex")));
        m_app.setProcessEnvironment(environment);
        m_app.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelin"), {});
        if (!m_app.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            const QStringList windows = DesktopDriver::visibleWindows(QStringLiteral("Tavelin"));
            if (windows.size() == 1) {
                m_window = windows.first();
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    // SIGTERM, and how long the app took to exit; -1 when it had not after 10 s.
    qint64 terminate()
    {
        QElapsedTimer timer;
        timer.start();
        m_app.terminate();
        return m_app.waitForFinished(10000) ? timer.elapsed() : -1;
    }

    void openAndClose()
    {
        QVERIFY(DesktopDriver::movePointer(720, 10));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry().size(), QSize(700, 462), 5000);
        // Rest on the open card as a person does: a card counts as entered once the hover
        // controller has seen the pointer on it, and only an entered card closes on leaving.
        QTest::qWait(400);
        QVERIFY(DesktopDriver::movePointer(200, 700));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), Collapsed, 5000);
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(DesktopDriver::movePointer(200, 700));
    }

    void cleanup()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    void cardOpensDuringAndAfterASignalFlood()
    {
        // The largest record the app reads, announced 10,000 times a second for 5 s.
        QDir().mkpath(QFileInfo(recordPath()).path());
        QFile record(recordPath());
        QVERIFY(record.open(QIODevice::WriteOnly));
        const QJsonObject fields{{QStringLiteral("version"), 1},
                                 {QStringLiteral("pid"), 1},
                                 {QStringLiteral("updatedAt"), 0},
                                 {QStringLiteral("title"), QStringLiteral("Flood")},
                                 {QStringLiteral("artist"), QString(2'999'800, u'a')},
                                 {QStringLiteral("playing"), true}};
        const QByteArray json = QJsonDocument(fields).toJson(QJsonDocument::Compact);
        QVERIFY(json.size() <= 2'999'999 && json.size() > 2'999'000);
        record.write(json);
        record.close();
        QVERIFY(launch());

        int sent = 0;
        QTimer flood;
        connect(&flood, &QTimer::timeout, &flood, [&sent] {
            for (int i = 0; i < 100; ++i, ++sent) {
                QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/tavelin/Notifications"),
                                                                 QStringLiteral("org.tavelin.media.source"),
                                                                 QStringLiteral("changed"));
                signal << QStringLiteral("org.vesperweb.native") << QVariantMap();
                QDBusConnection::sessionBus().send(signal);
            }
        });
        // The flood is counted in signals, not seconds, so a loaded machine sends as many.
        flood.start(10);
        QTRY_VERIFY(sent >= 2000);
        openAndClose(); // during
        QTRY_VERIFY_WITH_TIMEOUT(sent >= 20000, 60000);
        flood.stop();
        openAndClose(); // after
        const qint64 quitTook = terminate();
        QVERIFY2(quitTook >= 0 && quitTook < 3000, qPrintable(QString::number(quitTook)));
    }

    void quitsAtOnceWithAFifoInPlace_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("browser record") << QStringLiteral("record");
        QTest::newRow("preferences") << QStringLiteral("preferences");
        QTest::newRow("codex database") << QStringLiteral("codex");
    }

    void quitsAtOnceWithAFifoInPlace()
    {
        QFETCH(QString, place);
        const QString fifo = place == QLatin1String("record") ? recordPath()
            : place == QLatin1String("preferences")          ? preferencesPath()
                                                              : codexPath();
        QVERIFY(makeFifo(fifo));
        QVERIFY(launch());
        openAndClose(); // opening the card reads the Codex projects again
        const qint64 quitTook = terminate();
        QVERIFY2(quitTook >= 0 && quitTook < 1000, qPrintable(QString::number(quitTook)));
    }

    // A neighbour calls Toggle as fast as it can: the calls that come while one is being carried
    // out count only by their sum, so the app neither works through a backlog long after the
    // flood nor opens and closes the card thousands of times.
    void aFloodOfTogglesLeavesNoBacklog()
    {
        QVERIFY(launch());
        QTRY_VERIFY_WITH_TIMEOUT(readExpanded(QDBusConnection::sessionBus(), 1000).first >= 0, 10000);
        ExpandedChanges changes;
        QVERIFY(QDBusConnection::sessionBus().connect(ControlService, ControlPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"), &changes,
                                                      SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        const QDBusConnection flood = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("toggle-flood"));
        QVERIFY(flood.isConnected());

        // 16,000 calls in about 10 s, counted in calls so that a loaded machine sends as many; an
        // even number, so the card ends as it began.
        constexpr int Calls = 16000;
        int sent = 0;
        QTimer pace;
        connect(&pace, &QTimer::timeout, &pace, [&] {
            for (int i = 0; i < 16 && sent < Calls; ++i, ++sent)
                flood.send(controlCall(QStringLiteral("Toggle")));
        });
        pace.start(10);
        QTRY_VERIFY_WITH_TIMEOUT(sent == Calls, 120000);
        pace.stop();

        // A read sent after the flood on the same connection is answered once the flood is through.
        const auto [backlog, expandedNow] = readExpanded(flood);
        Q_UNUSED(expandedNow);
        QVERIFY2(backlog >= 0 && backlog < 3000, qPrintable(QString::number(backlog)));
        QTRY_VERIFY_WITH_TIMEOUT(!readExpanded(QDBusConnection::sessionBus()).second, 5000);
        QVERIFY2(changes.count <= 200, qPrintable(QString::number(changes.count)));
        QDBusConnection::disconnectFromBus(QStringLiteral("toggle-flood"));

        // A single call still opens the card at once; a Close after Toggle calls still owed
        // closes it, whatever they added up to.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QCOMPARE(bus.call(controlCall(QStringLiteral("Toggle"))).type(), QDBusMessage::ReplyMessage);
        QVERIFY(readExpanded(bus).second);
        bus.send(controlCall(QStringLiteral("Toggle")));
        bus.send(controlCall(QStringLiteral("Close")));
        QVERIFY(!readExpanded(bus).second);
    }

    // A page name of 70 MB, more than libdbus keeps unread by default (63 MiB): once the app
    // has answered it, the app must go on answering.
    void aGiantPageNameLeavesTheAppAnswering()
    {
        QVERIFY(launch());
        QTRY_VERIFY_WITH_TIMEOUT(readExpanded(QDBusConnection::sessionBus(), 1000).first >= 0, 10000);
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("giant-open"));
        QVERIFY(other.isConnected());
        QDBusMessage open = controlCall(QStringLiteral("Open"));
        open << QString(70'000'000, QLatin1Char('p'));
        QDBusPendingCall opened = other.asyncCall(open, 60000);
        opened.waitForFinished();
        QCOMPARE(opened.reply().type(), QDBusMessage::ReplyMessage);
        for (QDBusConnection bus : {other, QDBusConnection::sessionBus()}) {
            const auto [took, expanded] = readExpanded(bus, 2000);
            QVERIFY2(took >= 0, "no answer after the giant call");
            QVERIFY(expanded);
        }
        QCOMPARE(m_app.state(), QProcess::Running);
        QDBusConnection::disconnectFromBus(QStringLiteral("giant-open"));
    }

    void frozenAdapterDiesWithTheKilledApp()
    {
        QVERIFY(launch());
        qint64 adapter = 0;
        QTRY_VERIFY_WITH_TIMEOUT((adapter = adapterOf(m_app.processId())) != 0, 10000);
        QVERIFY(::kill(pid_t(adapter), SIGSTOP) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(processState(adapter), QStringLiteral("T"), 5000);
        m_app.kill();
        QVERIFY(m_app.waitForFinished(5000));
        // Gone, or dead and waiting for whoever adopted it to reap it.
        QTRY_VERIFY_WITH_TIMEOUT(processState(adapter).isEmpty() || processState(adapter) == QLatin1String("Z"), 5000);
    }
};

TAVELIN_TEST_MAIN(HostileInputTest)
#include "tst_hostileinput.moc"
