// The app's start-up and exit sequences, on the offscreen platform with the real Linux services.
#include "Barriers.h"
#include "MprisAdapterProcesses.h"
#include "TestMain.h"
#include "app/AppDelegate.h"
#include "app/LinuxPlatform.h"
#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "platform/Preferences.h"
#include "media/UniversalMedia.h"
#include "ui/NotchPanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin;

// Each test writes preferences first, then builds a LinuxPlatform and an AppDelegate, launches it,
// checks it, and ends with applicationWillTerminate while the delegate is still in scope.
class AppDelegateTest : public QObject
{
    Q_OBJECT

private:
    // Every XDG folder the app uses lies under this folder, which is removed when the test object
    // is destroyed.
    QTemporaryDir m_home;

    // This must run before the delegate is built, because the delegate reads these preferences
    // from XDG_CONFIG_HOME. WriteOnly truncates the file, so a shorter JSON leaves no tail from an
    // earlier test. A failing QVERIFY here returns only from this helper.
    void writePreferences(const QByteArray &json)
    {
        const QString folder = m_home.filePath(QStringLiteral("config/tavelin"));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/preferences.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    QRect expectedFrame(QSize size) const
    {
        // For a screen 1440 wide at x 0, center().x() is 719, so a 152 × 32 bar starts at 720 − 76
        // = 644, and the 700-wide card at 370.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return QRect(screen.center().x() + 1 - size.width() / 2, 0, size.width(), size.height());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // These are set before any LinuxPlatform exists, so preferences, data and cache all land
        // in the temporary home.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toUtf8());
        // Nothing here creates this folder, so any lookup of the Codex database finds nothing.
        qputenv("CODEX_HOME", m_home.filePath(QStringLiteral("no-codex")).toUtf8());
    }

    void launchStartsOnlyWhatTheModulesNeed()
    {
        writePreferences(R"({"enabledModules": ["Focus", "Shelf"]})");
        LinuxPlatform platform;
        AppDelegate delegate(platform);
        delegate.applicationDidFinishLaunching();
        QVERIFY(delegate.panel()->isVisible());
        QCOMPARE(delegate.model()->selected(), QStringLiteral("Focus"));
        // No Codex database was looked for, and no media helper runs: nothing was started, and
        // nothing comes back once whatever runs in the background has ended.
        QVERIFY(!delegate.model()->codex()->refreshing());
        QVERIFY(!delegate.model()->media()->readingBrowserRecord());
        // Waits for background work to end; the checks after it show that nothing started late.
        QVERIFY(Testing::finishBackgroundWork());
        QCOMPARE(delegate.model()->codex()->error(), std::nullopt);
        QCOMPARE(Testing::mprisAdapterChildren(), QList<qint64>());
        QCOMPARE(delegate.model()->media()->connected(), false);
        QCOMPARE(delegate.model()->media()->error(), std::nullopt);
        delegate.applicationWillTerminate();
    }

    void launchWithProjectsLooksForTheDatabase()
    {
        writePreferences(R"({"enabledModules": ["Projects"]})");
        LinuxPlatform platform;
        AppDelegate delegate(platform);
        delegate.applicationDidFinishLaunching();
        // QTRY polls, because the failed lookup is reported some time after launch.
        QTRY_VERIFY(delegate.model()->codex()->error().has_value());
        delegate.applicationWillTerminate();
    }

    void panelFollowsTheExpandedState()
    {
        writePreferences(R"({"enabledModules": ["Focus"]})");
        LinuxPlatform platform;
        AppDelegate delegate(platform);
        delegate.applicationDidFinishLaunching();
        NotchPanel *panel = delegate.panel();
        // QTRY because the bar's geometry settles only after launch.
        QTRY_COMPARE(panel->geometry(), expectedFrame(QSize(152, 32)));

        delegate.open(); // "Open Tavelin"
        QCOMPARE(delegate.model()->expanded(), true);
        // No QTRY here: opening resizes the panel at once.
        QCOMPARE(panel->geometry(), expectedFrame(QSize(700, 462)));

        delegate.model()->setExpanded(false);
        QCOMPARE(panel->geometry().size(), QSize(700, 462)); // shrinks only after the card has closed
        QTRY_COMPARE(panel->geometry(), expectedFrame(QSize(152, 32)));

        delegate.open();
        // A second open must not toggle the card closed.
        delegate.open(); // while open it only brings the panel forward
        QCOMPARE(delegate.model()->expanded(), true);
        delegate.applicationWillTerminate();
    }

    void cameraWidthPreferenceWidensTheBar()
    {
        writePreferences(R"({"enabledModules": ["Focus"], "cameraWidth": 200})");
        LinuxPlatform platform;
        AppDelegate delegate(platform);
        delegate.applicationDidFinishLaunching();
        QCOMPARE(delegate.model()->nativeCameraWidth(), 200.0);
        // On a 1440-wide screen, 312 puts the bar at x = 720 − 156 = 564.
        QTRY_COMPARE(delegate.panel()->geometry(), expectedFrame(QSize(312, 32)));
        delegate.applicationWillTerminate();
    }

    // "Hide Tavelin" in the tray menu takes the bar away, the card still opens on request, and
    // "Show Tavelin" brings it back; the choice is stored for the next start.
    void trayMenuHidesAndShowsTheBar()
    {
        writePreferences(R"({"enabledModules": ["Focus"]})");
        LinuxPlatform platform;
        AppDelegate delegate(platform);
        delegate.applicationDidFinishLaunching();
        NotchPanel *panel = delegate.panel();
        QVERIFY(panel->isVisible());

        QAction *hide = trayAction(QStringLiteral("Hide Tavelin"));
        QVERIFY(hide);
        hide->trigger();
        QVERIFY(!panel->isVisible());
        // Hiding is stored at once, so the next start stays hidden.
        QCOMPARE(platform.context().preferences->boolean(QStringLiteral("hidden")), true);
        // The tray menu's labels switch later than the panel does, so this waits.
        QTRY_VERIFY(!trayAction(QStringLiteral("Hide Tavelin")));

        // The card still opens while the bar is hidden, and closing takes the panel away again.
        delegate.open();
        QVERIFY(panel->isVisible());
        delegate.close();
        QTRY_VERIFY(!panel->isVisible());

        QTRY_VERIFY(trayAction(QStringLiteral("Show Tavelin")));
        QAction *show = trayAction(QStringLiteral("Show Tavelin"));
        QVERIFY(show);
        show->trigger();
        QVERIFY(panel->isVisible());
        QCOMPARE(platform.context().preferences->boolean(QStringLiteral("hidden")), false);
        delegate.applicationWillTerminate();
    }

private:
    // An entry of the tray item's menu, as the tray would show it.
    static QAction *trayAction(const QString &text)
    {
        // Looks only in top-level QMenu widgets and returns the first action with exactly this
        // text. It returns nullptr once the label has switched.
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (auto *menu = qobject_cast<QMenu *>(window)) {
                const QList<QAction *> actions = menu->actions();
                for (QAction *action : actions) {
                    if (action->text() == text)
                        return action;
                }
            }
        }
        return nullptr;
    }
};

TAVELIN_TEST_MAIN(AppDelegateTest)
#include "tst_appdelegate.moc"
