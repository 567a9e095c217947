// The real app on the test session's screen, used as a person would: rest on the bar, click the
// Focus tab and "Start session", leave, and read the countdown on the bar. Controls are found
// where the accessibility bus says they are.
#include "AccessibleSearch.h"
#include "DesktopDriver.h"
#include "TestMain.h"
#include "platform/linux/AtspiAccessibility.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>


using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

const QRect CollapsedBar(644, 0, 152, 32);

// Columns of the bar's right half that show the theme colour (Aurora's green): a countdown is several digits
// wide, the idle sparkle a single small glyph.
int accentColumnsOnTheRight(const QImage &bar)
{
    int columns = 0;
    for (int x = bar.width() / 2; x < bar.width(); ++x) {
        for (int y = 0; y < bar.height(); ++y) {
            // Anti-aliased glyphs are the accent blended with black: its hue, not its brightness.
            const QColor pixel = bar.pixelColor(x, y);
            if (pixel.green() > 80 && pixel.green() > pixel.red() + 30 && pixel.green() > pixel.blue()) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

} // namespace

class CardEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcess m_app;
    QString m_window;
    AtspiAccessibility m_accessibility;

    QRect panelGeometry() { return DesktopDriver::windowGeometry(m_window).value_or(QRect()); }

    std::optional<QRect> controlFrame(const QString &name)
    {
        for (const AccessibleApplication &application : m_accessibility.applications(0)) {
            if (application.processId == m_app.processId())
                return AccessibleSearch::frame(AccessibleSearch::find(application.element, name));
        }
        return std::nullopt;
    }

    // Clicks where a person would: once the control has come to rest. While the card opens its
    // content still glides into place and its shape still grows, so earlier clicks can miss.
    bool clickControl(const QString &name)
    {
        constexpr int RestMs = 200;
        const QDeadlineTimer deadline(10000);
        std::optional<QRect> frame = controlFrame(name);
        while (!deadline.hasExpired()) {
            QTest::qWait(RestMs);
            const std::optional<QRect> later = controlFrame(name);
            if (later && later == frame)
                return DesktopDriver::click(frame->center().x(), frame->center().y());
            frame = later;
        }
        return false;
    }

    QImage barPicture()
    {
        return QGuiApplication::primaryScreen()->grabWindow(0, CollapsedBar.x(), CollapsedBar.y(), CollapsedBar.width(),
                                                            CollapsedBar.height()).toImage();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the test session: scripts/session.sh");
        m_accessibility.promptForTrust();
        QTRY_VERIFY_WITH_TIMEOUT(m_accessibility.isTrusted(), 10000);

        const QString binary = qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelin");
        QVERIFY(DesktopDriver::movePointer(100, 700));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("CODEX_HOME"), m_home.filePath(QStringLiteral("codex")));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.remove(QStringLiteral("NO_AT_BRIDGE"));
        m_app.setProcessEnvironment(environment);
        m_app.start(binary, {});
        QVERIFY(m_app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size() == 1, 15000);
        m_window = DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).first();
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    void startingASessionFromTheCardShowsTheCountdownOnTheBar()
    {
        // Idle: the bar shows the small sparkle, no countdown.
        QTRY_VERIFY_WITH_TIMEOUT(accentColumnsOnTheRight(barPicture()) > 0, 5000);
        QVERIFY(accentColumnsOnTheRight(barPicture()) < 20);

        QVERIFY(DesktopDriver::movePointer(720, 8));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry().size(), QSize(700, 462), 5000);

        QVERIFY(clickControl(QStringLiteral("Focus")));
        QVERIFY(clickControl(QStringLiteral("Start session")));
        QTRY_VERIFY_WITH_TIMEOUT(controlFrame(QStringLiteral("Pause session")).has_value(), 10000);

        QVERIFY(DesktopDriver::movePointer(720, 750));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(accentColumnsOnTheRight(barPicture()) >= 20, 5000);
    }
};

TAVELIN_TEST_MAIN(CardEndToEndTest)
#include "tst_cardendtoend.moc"
