// Other applications' tray items as the tray lists them: the icon an item names in the icon
// theme, read without hanging whatever the theme's files hold.
#include "TestFiles.h"
#include "TestMain.h"
#include "platform/linux/DesktopApplicationIcons.h"
#include "platform/linux/StatusNotifierTray.h"

#include <QDBusConnection>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

const QString HostConnection = QStringLiteral("tray-host");
const QString ReaderConnection = QStringLiteral("tray-reader");

} // namespace

// The desktop's tray, listing the items registered with it.
class TrayWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    QStringList items() const { return registered; }
    QStringList registered;
};

// One item that names its icon in the icon theme and sends no pixels.
class NamedIconItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QString IconName READ iconName)

public:
    QString id() const { return QStringLiteral("weather"); }
    QString title() const { return QStringLiteral("Weather"); }
    QString status() const { return QStringLiteral("Active"); }
    QString iconName() const { return name; }
    QString name;
};

class TrayItemIconsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QProcess m_bus;
    TrayWatcher m_watcher;
    NamedIconItem m_item;

    QString theme() const { return m_data.filePath(QStringLiteral("icons/Hostile")); }

    // The tray as read on a worker, as the app reads it, while this thread answers for the items.
    AccessibleTray readTray(const ApplicationIcons *icons)
    {
        std::future<AccessibleTray> read = std::async(std::launch::async, [icons] {
            return StatusNotifierTray(QDBusConnection(ReaderConnection), icons).read();
        });
        if (!QTest::qWaitFor([&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000))
            qWarning("The tray is read slowly");
        return read.get();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY(m_bus.canReadLine());
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QDBusConnection host = QDBusConnection::connectToBus(address, HostConnection);
        QVERIFY(QDBusConnection::connectToBus(address, ReaderConnection).isConnected());
        QVERIFY(host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        QVERIFY(host.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher, QDBusConnection::ExportAllProperties));
        QVERIFY(host.registerObject(QStringLiteral("/StatusNotifierItem"), &m_item, QDBusConnection::ExportAllProperties));
        m_watcher.registered = {host.baseService()};
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(HostConnection);
        QDBusConnection::disconnectFromBus(ReaderConnection);
        m_bus.kill();
        m_bus.waitForFinished();
    }

    // Qt's SVG reader opens what an <image> names, on the thread that draws: a FIFO there
    // would stop the card for good.
    void anIconNamingAFifoIsDrawnWithoutIt()
    {
        const QString fifo = m_data.filePath(QStringLiteral("pipe"));
        QVERIFY(makeFifo(fifo));
        writeFile(theme() + QStringLiteral("/index.theme"),
                  "[Icon Theme]\nName=Hostile\nDirectories=scalable/apps\n\n"
                  "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        writeFile(theme() + QStringLiteral("/scalable/apps/weather.svg"),
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='48' height='48'>"
                  "<rect width='48' height='48' fill='#00ff00'/><image xlink:href='" + QFile::encodeName(fifo)
                      + "' width='48' height='48'/></svg>");
        // As the desktop has it: the user's own themes are searched, and this one is chosen.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << m_data.filePath(QStringLiteral("icons")));
        QIcon::setThemeName(QStringLiteral("Hostile"));
        m_item.name = QStringLiteral("weather");

        const DesktopApplicationIcons icons(nullptr, nullptr, QStringLiteral("Hostile"));
        const AccessibleTray tray = readTray(&icons);
        QCOMPARE(tray.items.size(), 1);
        QImage drawn;
        QVERIFY(returnsHereWhileFifosWait([&] { drawn = tray.items.first().icon.pixmap(QSize(22, 22)).toImage(); }, {fifo}));
        QCOMPARE(drawn.size(), QSize(22, 22));
        QCOMPARE(drawn.pixelColor(11, 11), QColor(0x00, 0xff, 0x00));
    }
};

TAVELIN_TEST_MAIN(TrayItemIconsTest)
#include "tst_trayitemicons.moc"
