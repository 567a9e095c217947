// Which menus pause the hover (only those this process really shows), and when a modal window
// comes or goes.
#include "Barriers.h"
#include "TestMain.h"
#include "platform/linux/MenuTracker.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;

class MenuTrackerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuRenderedByTheTrayHostNeverTracks()
    {
        // A tray host that draws the menu itself sends "about to show" over dbusmenu and may
        // never send "closed": Qt emits aboutToShow without the menu ever appearing.
        MenuTracker tracker;
        QSignalSpy began(&tracker, &InteractionMonitor::menuTrackingBegan);
        QMenu menu;
        menu.addAction(QStringLiteral("Quit Tavelin"));
        Q_EMIT menu.aboutToShow();
        QCOMPARE(tracker.tracking(), false);
        QCOMPARE(began.count(), 0);
    }

    void shownMenusTrackUntilTheLastCloses()
    {
        MenuTracker tracker;
        QSignalSpy began(&tracker, &InteractionMonitor::menuTrackingBegan);
        QSignalSpy ended(&tracker, &InteractionMonitor::menuTrackingEnded);
        QMenu header;
        header.addAction(QStringLiteral("Settings"));
        QMenu submenu;
        submenu.addAction(QStringLiteral("Theme"));

        header.popup(QPoint(10, 10));
        QTRY_VERIFY(tracker.tracking());
        submenu.popup(QPoint(40, 40));
        QCoreApplication::processEvents();
        header.hide();
        QCOMPARE(tracker.tracking(), true); // the second menu is still open
        submenu.hide();
        QCOMPARE(tracker.tracking(), false);
        QCOMPARE(began.count(), 1);
        QCOMPARE(ended.count(), 1);
    }

    void menuDestroyedWhileShownEndsTracking()
    {
        MenuTracker tracker;
        QSignalSpy ended(&tracker, &InteractionMonitor::menuTrackingEnded);
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("Open Tavelin"));
        menu->popup(QPoint(10, 10));
        QTRY_VERIFY(tracker.tracking());
        delete menu;
        QCOMPARE(tracker.tracking(), false);
        QCOMPARE(ended.count(), 1);
    }

    void modalWindowsComingAndGoingAreReported()
    {
        MenuTracker tracker;
        QSignalSpy changed(&tracker, &InteractionMonitor::modalWindowChanged);

        QDialog plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QVERIFY(Testing::handlePostedEvents()); // the look taken after the window came
        QCOMPARE(changed.count(), 0);
        plain.hide();

        auto *modal = new QDialog;
        modal->setModal(true);
        modal->show();
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(tracker.modalWindowActive());

        delete modal; // gone without being hidden first
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(!tracker.modalWindowActive());
        QVERIFY(Testing::handlePostedEvents());
        QCOMPARE(changed.count(), 2);
    }
};

TAVELIN_TEST_MAIN(MenuTrackerTest)
#include "tst_menutracker.moc"
