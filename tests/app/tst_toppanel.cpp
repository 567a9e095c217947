// The real app under a real top panel (xfce4-panel with xfwm4 on a private X screen): the bar
// hangs below the panel's strip and the hot area with it, the panel's own menus never block
// hovering, and a camera width puts the bar over the panel.
#include "DesktopDriver.h"
#include "TestMain.h"
#include "TopPanelDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Tavelin::Testing;

class TopPanelTest : public QObject
{
    Q_OBJECT

private:
    TopPanelDesktop m_desktop;
    QProcess *m_app = nullptr;
    QString m_window;

    void writePreferences(const QByteArray &json)
    {
        const QString folder = m_desktop.environment().value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/tavelin");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/preferences.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    void startApp(const QByteArray &preferences)
    {
        stopApp();
        writePreferences(preferences);
        m_app = m_desktop.launch(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelin"), {});
        QVERIFY(m_app->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!(m_window = visibleWindow(QStringLiteral("^Tavelin$"))).isEmpty(), 20000);
    }

    void stopApp()
    {
        if (!m_app || m_app->state() == QProcess::NotRunning)
            return;
        m_app->terminate();
        QVERIFY(m_app->waitForFinished(5000));
    }

    QStringList visibleWindows(const QString &namePattern) const
    {
        const std::optional<QString> found = m_desktop.run(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern});
        return found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }

    QString visibleWindow(const QString &namePattern) const { return visibleWindows(namePattern).value(0); }

    QRect panelGeometry() const
    {
        const std::optional<QString> output = m_desktop.run(
            QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), m_window});
        if (!output)
            return {};
        int values[4] = {};
        const char *names[4] = {"X", "Y", "WIDTH", "HEIGHT"};
        for (int i = 0; i < 4; ++i) {
            const QRegularExpressionMatch line =
                QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(names[i])), QRegularExpression::MultilineOption)
                    .match(*output);
            if (!line.hasMatch())
                return {};
            values[i] = line.captured(1).toInt();
        }
        return {values[0], values[1], values[2], values[3]};
    }

    void pointAt(int x, int y)
    {
        QVERIFY(m_desktop.run(QStringLiteral("xdotool"), DesktopDriver::moveArguments(x, y)));
    }

    bool expanded() const { return panelGeometry().size() == QSize(700, 462); }

    // The window the X server gives the pointer to where it stands, as a decimal id. The app
    // hovers only on the crossings of its own input region, so this says, without waiting
    // out a delay, whether the app can notice the pointer there at all.
    QString windowUnderThePointer() const
    {
        const std::optional<QString> output =
            m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^WINDOW=(\\d+)$"), QRegularExpression::MultilineOption).match(output.value_or(QString()));
        return line.captured(1);
    }

    // Resting on the visible bar opens the card; the panel's strip above it does not.
    void checkHoverUnderThePanel(int reserved)
    {
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), QRect(644, reserved, 152, reserved), 5000);

        pointAt(720, reserved / 2); // the middle of the panel, above the bar
        QVERIFY2(windowUnderThePointer() != m_window, "the panel's strip is the app's to hover");
        QVERIFY2(!expanded(), "the panel's strip opened the card");

        pointAt(720, reserved + reserved / 2);
        QTRY_VERIFY_WITH_TIMEOUT(expanded(), 5000);
        QCOMPARE(panelGeometry().topLeft(), QPoint(370, reserved));

        pointAt(720, reserved + 400); // the lower part of the card
        QCOMPARE(windowUnderThePointer(), m_window); // so the app sees no leave there
        QVERIFY2(expanded(), "the lower part of the card closed it");

        pointAt(720, 850);
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), QRect(644, reserved, 152, reserved), 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_desktop.start(28), qPrintable(m_desktop.error()));
        pointAt(720, 850);
        startApp(R"({"enabledModules": ["Focus", "Shelf"]})");
    }

    void cleanupTestCase() { stopApp(); }

    void barHangsBelowThePanel()
    {
        checkHoverUnderThePanel(m_desktop.reservedTop());
    }

    void followsThePanelsHeightLive()
    {
        QVERIFY(m_desktop.setPanelHeight(48));
        checkHoverUnderThePanel(m_desktop.reservedTop());
    }

    void menuDrawnByThePanelLeavesHoveringWorking()
    {
        // The tray draws the app's menu itself: it says "about to show" and never "closed".
        const int reserved = m_desktop.reservedTop();
        const int trayIconX = 1440 - reserved - 8; // the app's icon, left of the show-desktop button
        // The tray runs in a process of its own, whose windows carry its name.
        const QString tray = QStringLiteral("^wrapper-2.0$");
        const qsizetype before = visibleWindows(tray).size();
        QVERIFY(m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(trayIconX),
                                                           QString::number(reserved / 2), QStringLiteral("click"),
                                                           QStringLiteral("3")}));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(tray).size() > before, 5000); // the tray's menu is open
        QTest::qWait(300);
        QVERIFY(m_desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
        QTest::qWait(300);
        checkHoverUnderThePanel(reserved);
    }

    void cameraWidthPutsTheBarOverThePanel()
    {
        const int reserved = m_desktop.reservedTop();
        startApp(R"({"enabledModules": ["Focus", "Shelf"], "cameraWidth": 200})");
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), QRect(564, 0, 312, reserved), 5000);
        pointAt(720, reserved / 2);
        QTRY_VERIFY_WITH_TIMEOUT(expanded(), 5000);
        QCOMPARE(panelGeometry().topLeft(), QPoint(370, 0));
        // Rest on the open card: only a card the hover controller has seen the pointer on
        // closes when it leaves.
        QTest::qWait(400);
        pointAt(720, 850);
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry().size(), QSize(312, reserved), 5000);
    }
};

TAVELIN_TEST_GUILESS_MAIN(TopPanelTest)
#include "tst_toppanel.moc"
