// The real app on the test session's screen, used as a person would: with the pointer (rest on
// the bar, click the Focus tab and "Start session", leave, read the countdown on the bar; choose
// from the Options menu; drag a file from another window onto the bar) and with the keyboard
// alone. Controls are found where the accessibility bus says they are.
#include "AccessibleSearch.h"
#include "DesktopDriver.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiBusElement.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>


using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

const QRect CollapsedBar(644, 0, 152, 32);
const QSize CardSize(700, 462);
const QStringList Tabs = {QStringLiteral("Music"), QStringLiteral("Focus"), QStringLiteral("Projects"),
                          QStringLiteral("Shelf"), QStringLiteral("Bar")};

bool press(const QString &keys)
{
    return DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
}

QVariant controlProperty(const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.tavelin.Tavelin"), QStringLiteral("/org/tavelin/Tavelin"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.tavelin.Tavelin1") << name;
    const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

bool windowManagerRuns()
{
    const std::optional<QString> check =
        DesktopDriver::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return check && check->contains(QLatin1String("window id"));
}

// The X window that has the keyboard, as xdotool names windows.
QString focusedWindow()
{
    return DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")})
        .value_or(QString())
        .trimmed();
}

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
    QProcess m_windowManager;
    QString m_window;
    AtspiAccessibility m_accessibility;

    QRect panelGeometry() { return DesktopDriver::windowGeometry(m_window).value_or(QRect()); }

    std::optional<QRect> controlFrame(const QString &name) { return AccessibleSearch::frame(findControl(name)); }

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

    // The card's tab (or other control) that the accessibility bus reports focused.
    QString focusedControl()
    {
        static const QDBusConnection bus = [] {
            const QDBusReply<QString> address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                QStringLiteral("GetAddress")));
            return QDBusConnection::connectToBus(address.value(), QStringLiteral("card-test-a11y"));
        }();
        constexpr uint FocusedState = 12;
        for (const QString &name : Tabs + QStringList{QStringLiteral("Theme gallery"), QStringLiteral("Options")}) {
            const AccessibleElementPtr element = findControl(name);
            const auto *atspi = dynamic_cast<const AtspiBusElement *>(element.get());
            if (!atspi)
                continue;
            const QString path = atspi->identity().mid(atspi->service().size() + 1);
            const QDBusReply<QList<uint>> state = bus.call(QDBusMessage::createMethodCall(
                atspi->service(), path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState")));
            if (state.isValid() && state.value().size() == 2 && state.value().at(0) & (1u << FocusedState))
                return name;
        }
        return {};
    }

    AccessibleElementPtr findControl(const QString &name)
    {
        for (const AccessibleApplication &application : m_accessibility.applications(0)) {
            if (application.processId == m_app.processId())
                return AccessibleSearch::find(application.element, name);
        }
        return nullptr;
    }

    // A menu of the app on screen (other than `besides`): a window of its own beside the panel.
    QRect menuWindow(const QRect &besides = QRect())
    {
        const QStringList windows = DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                                    QStringLiteral("--pid"), QString::number(m_app.processId())})
                                        .value_or(QString())
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &window : windows) {
            const QRect frame = DesktopDriver::windowGeometry(window).value_or(QRect());
            if (window != m_window && !frame.isEmpty() && frame != besides)
                return frame;
        }
        return {};
    }

    QString selected() { return controlProperty(QStringLiteral("Selected")).toString(); }
    bool expanded() { return controlProperty(QStringLiteral("Expanded")).toBool(); }

    void closeByPointer()
    {
        QVERIFY(DesktopDriver::movePointer(720, 100));
        QTest::qWait(300); // a few pointer polls inside
        QVERIFY(DesktopDriver::movePointer(720, 750));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
    }

    void runWindowManager()
    {
        if (windowManagerRuns())
            return;
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(m_windowManager.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), 10000);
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
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();
            m_windowManager.waitForFinished();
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

    void aChoiceInASubmenuBesideTheCardKeepsItOpen()
    {
        QVERIFY(DesktopDriver::movePointer(720, 8));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry().size(), CardSize, 5000);
        QVERIFY(clickControl(QStringLiteral("Options")));
        // The app's menus are windows of their own, found by where they are.
        QRect menu;
        QTRY_VERIFY_WITH_TIMEOUT(!(menu = menuWindow()).isNull(), 5000);
        // "Appearance" is the first row: its submenu opens to the right, beyond the card's edge.
        QVERIFY(DesktopDriver::movePointer(menu.center().x(), menu.top() + 14));
        QRect submenu;
        QTRY_VERIFY_WITH_TIMEOUT(!(submenu = menuWindow(menu)).isNull(), 5000);
        QVERIFY2(submenu.left() > panelGeometry().x() + 660, "the submenu is not beside the card");
        // "Dark", the last of its three rows.
        QVERIFY(DesktopDriver::movePointer(submenu.center().x(), menu.top() + 14));
        QVERIFY(DesktopDriver::click(submenu.center().x(), submenu.top() + submenu.height() * 5 / 6));
        QTRY_VERIFY_WITH_TIMEOUT(menuWindow().isNull(), 5000);
        const auto stored = [this] {
            QFile preferences(m_home.filePath(QStringLiteral("config/tavelin/preferences.json")));
            return preferences.open(QIODevice::ReadOnly) ? preferences.readAll() : QByteArray();
        };
        QTRY_VERIFY(stored().contains("\"Dark\""));

        // Longer than the close delay with the pointer outside: the real app has no clock to
        // drive, so this waits.
        QTest::qWait(1000);
        QCOMPARE(panelGeometry().size(), CardSize);
        QCOMPARE(expanded(), true);
        // The card still closes once the pointer has been back in it and left.
        closeByPointer();
    }

    // A file manager's drag of one file, pressed in its window and carried by the mouse onto
    // the bar: fast or slow, let go the moment it arrives or after resting there.
    void aFileDraggedOntoTheBarLandsOnTheShelf_data()
    {
        QTest::addColumn<int>("stepPixels");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<bool>("rest");
        QTest::newRow("fast") << 40 << 4 << false;
        QTest::newRow("slow") << 3 << 12 << false;
        QTest::newRow("steady") << 12 << 8 << false;
        QTest::newRow("fast, resting on the bar") << 40 << 4 << true;
        QTest::newRow("slow, resting on the bar") << 3 << 12 << true;
        QTest::newRow("fast, once more") << 40 << 4 << false;
        QTest::newRow("steady, resting on the bar") << 12 << 8 << true;
        QTest::newRow("fast, a third time") << 40 << 4 << false;
    }

    void aFileDraggedOntoTheBarLandsOnTheShelf()
    {
        QFETCH(int, stepPixels);
        QFETCH(int, stepMs);
        QFETCH(bool, rest);
#if defined(__SANITIZE_ADDRESS__)
        // A sanitised app may answer the first drag after the drag source has been let go.
        if (!rest)
            QSKIP("letting go at once is timed for an app built without sanitizers");
#endif
        runWindowManager();
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
        QCOMPARE(expanded(), false);

        static int drags = 0;
        const QString name = QStringLiteral("dragged-%1.txt").arg(++drags);
        writeFile(m_home.filePath(name), "notes");
        QProcess source;
        source.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/tests/drag-source-app"),
                     {m_home.filePath(name)});
        QVERIFY(source.waitForStarted());
        const auto cleanup = qScopeGuard([&] {
            DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
            source.kill();
            source.waitForFinished();
            // A drag that went wrong leaves the next one a closed card all the same.
            if (expanded()) {
                DesktopDriver::movePointer(720, 100);
                DesktopDriver::movePointer(720, 750);
                QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                    QStringLiteral("org.tavelin.Tavelin"), QStringLiteral("/org/tavelin/Tavelin"),
                    QStringLiteral("org.tavelin.Tavelin1"), QStringLiteral("Close")));
            }
        });
        QByteArray report;
        QTRY_VERIFY2_WITH_TIMEOUT((report += source.readAllStandardOutput()).contains("ready"),
                                  source.readAllStandardError().constData(), 10000);
        QStringList windows;
        QTRY_VERIFY_WITH_TIMEOUT((windows = DesktopDriver::visibleWindows(QStringLiteral("Drag source"))).size() == 1,
                                 5000);
        const QRect sourceFrame = DesktopDriver::windowGeometry(windows.first()).value_or(QRect());
        QVERIFY(!sourceFrame.isEmpty());

        // Press in the window, then move as a hand does, in small steps, onto the bar's middle.
        const QPoint from = sourceFrame.center();
        const QPoint to(CollapsedBar.center().x(), CollapsedBar.top() + 10);
        QStringList path = DesktopDriver::moveArguments(from.x(), from.y());
        path << QStringLiteral("mousedown") << QStringLiteral("1");
        const QPointF travel = to - from;
        const int steps = std::max(1, int(std::hypot(travel.x(), travel.y()) / stepPixels));
        QPoint at = from;
        for (int step = 1; step <= steps; ++step) {
            const QPoint next = (QPointF(from) + travel * step / steps).toPoint();
            path << QStringLiteral("sleep") << QString::number(stepMs / 1000.0) << QStringLiteral("mousemove_relative")
                 << QStringLiteral("--") << QString::number(next.x() - at.x()) << QString::number(next.y() - at.y());
            at = next;
        }
        QVERIFY(DesktopDriver::run(QStringLiteral("xdotool"), path, 30000).has_value());

        if (rest) {
            // The card opens on the shelf while the file is still held over the bar, and stays
            // there while the hand rests longer than the bar's own open delay.
            QTRY_VERIFY_WITH_TIMEOUT(expanded(), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(selected(), QStringLiteral("Shelf"), 5000);
            QTest::qWait(800);
        }
        QVERIFY(DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}));

        QTRY_VERIFY_WITH_TIMEOUT((report += source.readAllStandardOutput()).contains("dropped"), 5000);
        const QString seen = QStringLiteral("%1; the card is %2 on %3")
                                 .arg(QString::fromUtf8(report.trimmed()),
                                      expanded() ? QStringLiteral("open") : QStringLiteral("closed"), selected());
        QVERIFY2(report.contains("dropped copy"), qPrintable(seen));
        QTRY_VERIFY_WITH_TIMEOUT(expanded(), 5000);
        QCOMPARE(selected(), QStringLiteral("Shelf"));
        std::optional<QRect> tile;
        QTRY_VERIFY_WITH_TIMEOUT((tile = controlFrame(name)).has_value(), 5000);

        // Off the shelf again through the tile's menu ("Remove from shelf", its last entry), so
        // the next file's tile is in view.
        const QStringList rightClick = DesktopDriver::moveArguments(tile->center().x(), tile->center().y())
                                       + QStringList{QStringLiteral("click"), QStringLiteral("3")};
        QVERIFY(DesktopDriver::run(QStringLiteral("xdotool"), rightClick));
        QTRY_VERIFY_WITH_TIMEOUT(!menuWindow().isNull(), 5000);
        QVERIFY(press(QStringLiteral("Up")));
        QVERIFY(press(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(!controlFrame(name), 5000);
        closeByPointer();
    }

    void theKeyboardReachesACardOpenedFromTheShortcut()
    {
        runWindowManager();
        // The window the user was typing in.
        QLineEdit previous;
        previous.setWindowTitle(QStringLiteral("Typing"));
        previous.setGeometry(200, 500, 400, 40);
        previous.show();
        previous.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&previous));
        QVERIFY(DesktopDriver::movePointer(720, 750));

        QVERIFY(press(QStringLiteral("super+alt+space")));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry().size(), CardSize, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(focusedWindow(), m_window, 5000);
        QTRY_VERIFY(!previous.isActiveWindow());
        // The keyboard starts on the selected page's tab, and a screen reader hears of it.
        const qsizetype first = Tabs.indexOf(selected());
        QVERIFY2(first >= 0, qPrintable(selected()));
        const auto tab = [first](qsizetype step) { return Tabs.at((first + step) % Tabs.size()); };
        QTRY_COMPARE_WITH_TIMEOUT(focusedControl(), tab(0), 5000);

        QVERIFY(press(QStringLiteral("ctrl+Tab")));
        QTRY_COMPARE(selected(), tab(1));
        QVERIFY(press(QStringLiteral("Right")));
        QTRY_COMPARE(selected(), tab(2));
        QVERIFY(press(QStringLiteral("Left")));
        QTRY_COMPARE(selected(), tab(1));
        QTRY_COMPARE(focusedControl(), tab(1));

        // Tab moves the keyboard without choosing; Enter and Space press.
        QVERIFY(press(QStringLiteral("Tab")));
        QTRY_COMPARE(focusedControl(), tab(2));
        QCOMPARE(selected(), tab(1));
        QVERIFY(press(QStringLiteral("Return")));
        QTRY_COMPARE(selected(), tab(2));
        QVERIFY(press(QStringLiteral("shift+Tab")));
        QTRY_COMPARE(focusedControl(), tab(1));
        QVERIFY(press(QStringLiteral("space")));
        QTRY_COMPARE(selected(), tab(1));

        // Escape closes, and the keyboard is back where it was.
        QVERIFY(press(QStringLiteral("Escape")));
        QTRY_COMPARE(expanded(), false);
        QTRY_VERIFY_WITH_TIMEOUT(previous.isActiveWindow(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
        QVERIFY(focusedWindow() != m_window);
    }

    void aCardOpenedByHoveringLeavesTheKeyboardAlone()
    {
        QLineEdit previous;
        previous.setWindowTitle(QStringLiteral("Typing"));
        previous.setGeometry(200, 500, 400, 40);
        previous.show();
        previous.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&previous));

        QVERIFY(DesktopDriver::movePointer(720, 8));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry().size(), CardSize, 5000);
        QVERIFY(press(QStringLiteral("x")));
        QTRY_COMPARE(previous.text(), QStringLiteral("x"));
        QVERIFY(previous.isActiveWindow());
        QVERIFY(focusedWindow() != m_window);
        closeByPointer();
    }
};

TAVELIN_TEST_MAIN(CardEndToEndTest)
#include "tst_cardendtoend.moc"
