// The open card: its header, page area, footer, Focus and module settings pages, driven by
// accessible name as a person with a screen reader (or a pointer) would.
#include "Barriers.h"
#include "CardFixture.h"
#include "ClockSteps.h"
#include "TestMain.h"

#include "core/ModuleDefinition.h"
#include "media/UniversalMedia.h"
#include "notch/NotchGeometry.h"
#include "platform/linux/MenuTracker.h"
#include "ui/CardContent.h"
#include "ui/CardFocusFrame.h"
#include "ui/PageArea.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/MiniSwitch.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/CardFooter.h"
#include "ui/pages/CardHeader.h"
#include "ui/pages/FocusRing.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Builds a snapshot with only `playing` varying. A playing track is what the tests use to make
// Music the active module.
MediaSnapshot track(bool playing)
{
    MediaSnapshot snapshot;
    snapshot.title = QStringLiteral("Song");
    snapshot.artist = QStringLiteral("Band");
    snapshot.playing = playing;
    return snapshot;
}

// Drag data as another process offers it: its formats are known at once, its list costs a round
// trip to the source, so each reading of the list is counted.
class SourceMimeData : public QMimeData
{
public:
    // `mutable` because `retrieveData` is const. Only requests for `text/uri-list` are counted.
    mutable int listReads = 0;

protected:
    // Qt reaches this hook whenever actual data for a format is asked for, such as through
    // `urls()`. Checking which formats exist does not call it, so format checks leave the count
    // untouched.
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1String("text/uri-list"))
            ++listReads;
        // Delegates to the base class so the URLs or text stored with `setUrls`/`setText` still
        // come back.
        return QMimeData::retrieveData(mimeType, type);
    }
};

// Per-channel closeness that ignores alpha, for antialiased pixels. For example, (200,10,10)
// against (230,40,0) differs by 30, 30 and 10, all within 40, so they are near.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Each test builds its own `CardFixture` and drives the card through controls found by accessible
// name. The fake platform, clock and media are set directly where a test needs a particular state.
class CardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Under a 48-pixel top panel the card starts below the panel, so the tabs sit right at its
    // top; around a camera housing it covers the panel and keeps the bar's height clear first.
    // The footer keeps to the card's bottom either way.
    void headerAndFooterUnderAPanelAndAroundAHousing_data()
    {
        QTest::addColumn<double>("cameraWidth");
        QTest::addColumn<double>("headerTop");
        // With no camera width the header sits just `TopInset` below the card's top. With a
        // 200-pixel housing it also clears the 48-pixel compact height the test sets.
        QTest::newRow("under a panel") << 0.0 << CardContent::TopInset;
        QTest::newRow("around a camera housing") << 200.0 << 48 + CardContent::TopInset;
    }

    void headerAndFooterUnderAPanelAndAroundAHousing()
    {
        QFETCH(double, cameraWidth);
        QFETCH(double, headerTop);
        CardFixture card;
        card.model->setCompactHeight(48);
        card.model->setNativeCameraWidth(cameraWidth);
        card.expand();
        CardContent *content = card.view->content();
        // The header's origin is mapped into the view so it can be compared with card coordinates.
        const QRect header(content->header()->mapTo(card.view.get(), QPoint()), content->header()->size());
        const QRect footer(content->footer()->mapTo(card.view.get(), QPoint()), content->footer()->size());
        QCOMPARE(header.top(), int(headerTop));
        // `QRect::bottom()` is top + height − 1, so +1 gives the exclusive bottom edge. For
        // example, top 400 and height 20 give bottom 419 and edge 420, which must equal the card
        // height less `BottomInset`.
        QCOMPARE(footer.bottom() + 1, int(NotchGeometry::CardSize.height() - CardContent::BottomInset));
    }

    void darkFollowsThemeAndSystemScheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("system, dark desktop") << QStringLiteral("System") << true << true;
        QTest::newRow("system, light desktop") << QStringLiteral("System") << false << false;
        QTest::newRow("light on a dark desktop") << QStringLiteral("Light") << true << false;
        QTest::newRow("dark on a light desktop") << QStringLiteral("Dark") << false << true;
        // A theme value the card does not know falls back to light, even on a dark desktop.
        QTest::newRow("unknown value") << QStringLiteral("Sepia") << true << false;
    }

    void darkFollowsThemeAndSystemScheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        CardFixture card;
        card.model->setTheme(theme);
        card.platform.appearance.scheme = systemDark ? ColorScheme::Dark : ColorScheme::Light;
        // Assigning `scheme` alone notifies nothing; the `changed` signal is what makes the card
        // re-read the fake appearance.
        Q_EMIT card.platform.appearance.changed();
        QCOMPARE(card.view->dark(), dark);
        const QColor foreground = card.view->environment()->style().foreground();
        QCOMPARE(foreground, dark ? QColor(Qt::white) : QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        // Controls inside the card read the same style.
        card.expand();
        // `CardEnvironment::of` reads the style a control sees, which must match the view's own
        // style.
        QCOMPARE(CardEnvironment::of(card.control(QStringLiteral("Focus"))).style().dark, dark);
    }

    void tabsFollowEnabledModulesInCatalogOrder_data()
    {
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("tabs");
        // Tabs always take the catalog order of `ModuleDefinition::allIds`, whatever order the
        // enabled list has. Unknown ids are dropped, and an empty list gives no tabs.
        QTest::newRow("all") << ModuleDefinition::allIds() << ModuleDefinition::allIds();
        QTest::newRow("enabled in another order")
            << QStringList{QStringLiteral("Bar"), QStringLiteral("Music"), QStringLiteral("Shelf")}
            << QStringList{QStringLiteral("Music"), QStringLiteral("Shelf"), QStringLiteral("Bar")};
        QTest::newRow("unknown ids get no tab")
            << QStringList{QStringLiteral("Focus"), QStringLiteral("Weather")} << QStringList{QStringLiteral("Focus")};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }

    void tabsFollowEnabledModulesInCatalogOrder()
    {
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, tabs);
        CardFixture card(enabled);
        card.expand();
        QCOMPARE(card.view->content()->header()->tabIds(), tabs);
        // For every catalog id, a control with that name exists exactly when its tab does.
        for (const QString &id : ModuleDefinition::allIds())
            QCOMPARE(card.control(id) != nullptr, tabs.contains(id));
    }

    void tabPressSelectsItsPageAndKeepsItWhileOpen()
    {
        CardFixture card;
        card.expand();
        QCOMPARE(card.model->selected(), QStringLiteral("Music"));
        QVERIFY(card.click(QStringLiteral("Shelf")));
        QCOMPARE(card.model->selected(), QStringLiteral("Shelf"));
        // Pressing a tab marks the selection as manual, which is what protects it from automatic
        // changes.
        QVERIFY(card.model->manualSelection());
        QVERIFY(card.view->content()->header()->tab(QStringLiteral("Shelf"))->isSelected());
        QVERIFY(!card.view->content()->header()->tab(QStringLiteral("Music"))->isSelected());

        // Music starting to play would otherwise take the card to the Music page.
        card.model->media()->setSnapshot(track(true));
        // Lets the media change be delivered before the selection is checked.
        QApplication::processEvents();
        QCOMPARE(card.model->selected(), QStringLiteral("Shelf"));

        // Collapsing forgets the manual choice and picks a page again; with a track playing, that
        // is Music.
        card.collapse();
        QCOMPARE(card.model->selected(), QStringLiteral("Music"));
    }

    void headerButtonsAndMenuReachTheModel()
    {
        CardFixture card;
        card.expand();
        CardHeader *header = card.view->content()->header();
        QVERIFY(card.click(QStringLiteral("Theme gallery")));
        QCOMPARE(card.model->selected(), QStringLiteral("Themes"));
        QVERIFY(card.click(QStringLiteral("Modules & settings")));
        QCOMPARE(card.model->selected(), QStringLiteral("Settings"));
        // The icon button's tooltip repeats its accessible name.
        QCOMPARE(card.control(QStringLiteral("Theme gallery"))->toolTip(), QStringLiteral("Theme gallery"));

        // Menu actions are looked up by their text and triggered directly, without opening the
        // menu.
        header->action(QStringLiteral("Theme gallery…"))->trigger();
        QCOMPARE(card.model->selected(), QStringLiteral("Themes"));
        header->action(QStringLiteral("Modules & settings…"))->trigger();
        QCOMPARE(card.model->selected(), QStringLiteral("Settings"));

        header->action(QStringLiteral("Dark"))->trigger();
        QCOMPARE(card.model->theme(), QStringLiteral("Dark"));
        QVERIFY(header->action(QStringLiteral("Dark"))->isChecked());
        QVERIFY(!header->action(QStringLiteral("System"))->isChecked());
        QVERIFY(card.view->dark());

        // Quit is only requested through the signal; the count proves it fires exactly once.
        QSignalSpy quit(card.view.get(), &NotchView::quitRequested);
        header->action(QStringLiteral("Quit Tavelin"))->trigger();
        QCOMPARE(quit.count(), 1);

        // Separators are recorded as "-" and every other entry by its text. The empty entry is an
        // action that currently has no text.
        const QStringList entries = [&] {
            QStringList texts;
            for (QAction *action : header->menu()->actions())
                texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            return texts;
        }();
        // "&&" shows one ampersand; a single one would mark a mnemonic.
        QCOMPARE(entries, (QStringList{QStringLiteral("Appearance"), QStringLiteral("Show on"), QStringLiteral("-"),
                                       QStringLiteral("Modules && settings…"),
                                       QStringLiteral("Theme gallery…"), QStringLiteral("Follow background activity"),
                                       QStringLiteral("Start at login"), QString(), QStringLiteral("-"),
                                       QStringLiteral("Quit Tavelin")}));
    }

    void startAtLoginToggleFollowsTheEntryAndSaysWhyItFailed()
    {
        CardFixture card;
        card.expand();
        CardHeader *header = card.view->content()->header();
        QAction *toggle = header->action(QStringLiteral("Start at login"));
        QVERIFY(toggle && toggle->isCheckable());
        QVERIFY(!toggle->isChecked());

        toggle->trigger();
        // Triggering the toggle writes straight through to the fake login entry.
        QVERIFY(card.platform.loginItem.enabled);
        QVERIFY(toggle->isChecked());

        // Removed by hand: the menu reads it again when it opens.
        card.platform.loginItem.enabled = false;
        // Emitting `aboutToShow` stands in for opening the menu, which is when the entry is read
        // again.
        Q_EMIT header->menu()->aboutToShow();
        QVERIFY(!toggle->isChecked());

        // A folder that cannot be written: it stays off and the menu says why.
        card.platform.loginItem.failure = QStringLiteral("Could not create the folder /x/autostart");
        toggle->trigger();
        QVERIFY(!toggle->isChecked());
        // The failure message becomes the text of its own action, shown but disabled so it cannot
        // be chosen.
        QAction *problem = header->action(QStringLiteral("Could not create the folder /x/autostart"));
        QVERIFY(problem && problem->isVisible() && !problem->isEnabled());

        // Once the failure is cleared, the next trigger succeeds and the message action is hidden
        // again.
        card.platform.loginItem.failure.clear();
        toggle->trigger();
        QVERIFY(toggle->isChecked());
        QVERIFY(!problem->isVisible());
    }

    void openMenuPausesHovering()
    {
        // Created before the card so it observes the menu the card opens.
        MenuTracker tracker;
        CardFixture card;
        card.expand();
        QVERIFY(!tracker.tracking());
        QVERIFY(card.click(QStringLiteral("Options")));
        QMenu *menu = card.view->content()->header()->menu();
        // The menu may appear after the click returns, so the check is retried.
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(tracker.tracking());
        menu->close();
        QTRY_VERIFY(!tracker.tracking());
    }

    void theKeyboardMovesThroughTheCard()
    {
        CardFixture card;
        card.view->activateWindow();
        // Key events go to the focus widget only once the window is active, so the test waits for
        // that first.
        QVERIFY(QTest::qWaitForWindowActive(card.view.get()));
        card.expand();
        CardHeader *header = card.view->content()->header();
        CardFocusFrame *ring = card.view->content()->focusFrame();
        // No control is ringed until focus is placed from the keyboard.
        QCOMPARE(ring->target(), nullptr);

        // Opened from the keyboard, the card starts on the selected page's tab, ringed.
        card.view->focusFirstControl();
        QCOMPARE(QApplication::focusWidget(), header->tab(QStringLiteral("Music")));
        QCOMPARE(ring->target(), header->tab(QStringLiteral("Music")));
        // The tab's geometry is relative to the header, so it is shifted by the header's position
        // before the containment check against the ring.
        QVERIFY(ring->geometry().contains(header->tab(QStringLiteral("Music"))->geometry().translated(header->pos())));

        // Each press goes to whatever has focus at that moment, so the sequence follows focus as
        // it moves.
        const auto key = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        };
        // Ctrl+Tab and Ctrl+Shift+Tab select the next or previous page and move focus with it.
        key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(card.model->selected(), QStringLiteral("Focus"));
        QCOMPARE(QApplication::focusWidget(), header->tab(QStringLiteral("Focus")));
        key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(card.model->selected(), QStringLiteral("Music"));
        // From the first tab, Music, Left wraps to the last tab, Bar; Right wraps back.
        key(Qt::Key_Left); // round the row
        QCOMPARE(card.model->selected(), QStringLiteral("Bar"));
        key(Qt::Key_Right);
        QCOMPARE(card.model->selected(), QStringLiteral("Music"));

        // Tab goes along the tabs, then the header's buttons, then into the page.
        key(Qt::Key_Tab);
        // Plain Tab moves focus without selecting. Return then selects the focused tab.
        QCOMPARE(QApplication::focusWidget(), header->tab(QStringLiteral("Focus")));
        QCOMPARE(ring->target(), header->tab(QStringLiteral("Focus")));
        key(Qt::Key_Return);
        QCOMPARE(card.model->selected(), QStringLiteral("Focus"));
        // From Focus, the second of five tabs, three presses cross the remaining tabs and the
        // fourth reaches Theme gallery.
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Tab);
        QCOMPARE(CardFixture::accessibleName(QApplication::focusWidget()), QStringLiteral("Theme gallery"));
        // One more header button lies between Theme gallery and Options.
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(CardFixture::accessibleName(QApplication::focusWidget()), QStringLiteral("Options"));
        key(Qt::Key_Tab);
        // After Options, Tab leaves the header and enters the current page.
        QVERIFY(card.view->content()->pageArea()->currentWidget()->isAncestorOf(QApplication::focusWidget()));
        const QString firstOfPage = CardFixture::accessibleName(QApplication::focusWidget());
        QVERIFY2(!firstOfPage.isEmpty(), "a control without a name");
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(CardFixture::accessibleName(QApplication::focusWidget()), QStringLiteral("Options"));
        // Two steps back from the page lands on the button before Options; Space activates it and
        // opens Settings.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        key(Qt::Key_Space);
        QCOMPARE(card.model->selected(), QStringLiteral("Settings"));

        // Escape closes the card.
        key(Qt::Key_Escape);
        QCOMPARE(card.model->expanded(), false);
    }

    void everyControlTheKeyboardReachesIsNamed_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString &page : Pages::all())
            QTest::newRow(qPrintable(page)) << page;
    }

    void everyControlTheKeyboardReachesIsNamed()
    {
        QFETCH(QString, page);
        CardFixture card;
        // A running timer and one shelf file make the pages show more of their controls.
        card.model->toggleTimer();
        card.model->add({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
        card.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(card.view.get()));
        card.expand();
        // Events are processed so the newly selected page is laid out before focus is placed.
        card.model->setSelected(page);
        QApplication::processEvents();
        card.view->focusFirstControl();
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first);
        QStringList names;
        // Tabs through the whole cycle until focus returns to the first control. Every control
        // reached must have a non-empty accessible name; a failure reports the widget's class.
        do {
            const QString name = CardFixture::accessibleName(QApplication::focusWidget());
            QVERIFY2(!name.isEmpty(), QApplication::focusWidget()->metaObject()->className());
            names.append(name);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } while (QApplication::focusWidget() != first && names.size() < 200);
        // Five tabs and three header buttons make eight stops, so more than eight means Tab also
        // reached the page.
        QVERIFY2(names.size() > 8, qPrintable(names.join(u',')));
        // The 200-step cap ends the loop if Tab never cycles back to the start.
        QVERIFY2(names.size() < 200, "Tab never comes back to the start");
    }

    void followToggleResetsManualChoiceAndReselects()
    {
        CardFixture card;
        card.expand();
        QVERIFY(card.click(QStringLiteral("Shelf")));
        card.model->media()->setSnapshot(track(true));
        // The manual choice keeps Shelf even though Music starts playing.
        QCOMPARE(card.model->selected(), QStringLiteral("Shelf"));

        // Off: the manual choice is forgotten, but nothing follows activity any more.
        card.view->content()->header()->action(QStringLiteral("Follow background activity"))->trigger();
        QCOMPARE(card.model->followActivity(), false);
        QCOMPARE(card.model->manualSelection(), false);
        // Turning following off clears the manual flag but leaves the current page as it is.
        QCOMPARE(card.model->selected(), QStringLiteral("Shelf"));

        // On again from the settings page: the automatic choice runs at once.
        QVERIFY(card.click(QStringLiteral("Modules & settings")));
        QVERIFY(card.click(QStringLiteral("Automatically show background activity")));
        QCOMPARE(card.model->followActivity(), true);
        // Turning following on picks a page at once; with a track playing, that is Music.
        QCOMPARE(card.model->selected(), QStringLiteral("Music"));
    }

    void compactBarChoice()
    {
        {
            CardFixture card(QStringList{QStringLiteral("Focus")});
            card.model->media()->setSnapshot(track(true));
            QVERIFY(card.view->frame().showsIdleBar); // Music disabled: no now-playing strip
        }
        {
            CardFixture card;
            // A freshly started timer shows its full default length, 25:00, on the idle bar.
            card.model->toggleTimer();
            const NotchFrame frame = card.view->frame();
            QVERIFY(frame.showsIdleBar);
            QVERIFY(frame.timerRunning);
            QCOMPARE(frame.timerText, QStringLiteral("25:00"));
            // Any track, even a paused one, replaces the idle bar while Music is enabled.
            card.model->media()->setSnapshot(track(false));
            QVERIFY(!card.view->frame().showsIdleBar);
        }
    }

    void fileDragOverTheBarOpensTheShelf()
    {
        CardFixture card(QStringList{QStringLiteral("Focus")});
        // The compact bar size; (76, 16) is its centre.
        card.view->resize(152, 32);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
        QDragEnterEvent enter(QPoint(76, 16), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card.view.get(), &enter);
        // The drag is accepted at once, while the card only opens on a later turn of the event
        // loop.
        QVERIFY(enter.isAccepted());
        // The drag source has its answer before the card is built, and the card opens just after.
        QVERIFY(!card.model->expanded());
        QTRY_VERIFY(card.model->expanded());
        QCOMPARE(card.model->selected(), QStringLiteral("Shelf"));
        QVERIFY(card.view->targeted());

        // The outline is drawn in the theme colour while the drag is over it.
        card.view->resize(NotchGeometry::ExpandedPanelSize.toSize());
        QTRY_COMPARE(card.view->frame().expansion, 1.0);
        const QImage image = card.view->grab().toImage();
        const int row = int(card.view->frame().cardRect().center().y());
        // Scans the card's middle row from the left to the first pixel at least half opaque, which
        // is the outline's left edge.
        int x = 0;
        while (x < image.width() && qAlpha(image.pixel(x, row)) < 128)
            ++x;
        const QColor edge = image.pixelColor(x, row);
        QVERIFY2(near(edge, card.model->palette().primary), qPrintable(edge.name()));
    }

    // The drag source must hear that a file is welcome before the hand lets go, however busy the
    // source is: the answer comes from the formats offered, the list is read once it is out.
    // Only files open the shelf; a web link is refused from its next move on.
    void aDragIsAnsweredBeforeItsListIsRead_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("welcome");
        QTest::addColumn<bool>("opensShelf");
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"));
        const QUrl link(QStringLiteral("https://example.org/report.pdf"));
        QTest::newRow("a file") << QList<QUrl>{file} << true << true;
        // A web link arrives as a URL list, so it is welcomed at first but does not open the
        // shelf. Text alone is never welcomed.
        QTest::newRow("a web link") << QList<QUrl>{link} << true << false;
        QTest::newRow("a link and a file") << QList<QUrl>{link, file} << true << true;
        QTest::newRow("text, no list") << QList<QUrl>{} << false << false;
    }

    void aDragIsAnsweredBeforeItsListIsRead()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, welcome);
        QFETCH(bool, opensShelf);
        // Shelf must be enabled for a drop to reach it; Focus is enabled alongside it.
        CardFixture card(QStringList{QStringLiteral("Focus"), QStringLiteral("Shelf")});
        card.view->resize(152, 32);
        SourceMimeData mime;
        if (urls.isEmpty())
            mime.setText(QStringLiteral("report"));
        else
            mime.setUrls(urls);

        // Qt follows an enter with a move at the same point at once; both make one answer.
        QDragEnterEvent enter(QPoint(76, 16), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card.view.get(), &enter);
        QDragMoveEvent entered(QPoint(76, 16), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Qt gives the first move the enter's answer, as it does for a real drag.
        entered.setAccepted(enter.isAccepted());
        QApplication::sendEvent(card.view.get(), &entered);
        QCOMPARE(entered.isAccepted(), welcome);
        // No read of the list yet: the answer came from the offered formats alone.
        QCOMPARE(mime.listReads, 0);
        // Delivering posted events runs the deferred work that reads the list and opens the card.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(card.model->expanded(), opensShelf);
        QCOMPARE(card.view->targeted(), opensShelf);
        if (opensShelf)
            QCOMPARE(card.model->selected(), QStringLiteral("Shelf"));

        QDragMoveEvent move(QPoint(80, 16), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The move starts from the earlier answer; the card now answers from the list it has read,
        // so a link alone is refused from here on.
        move.setAccepted(welcome);
        QApplication::sendEvent(card.view.get(), &move);
        QCOMPARE(move.isAccepted(), opensShelf);
        QDropEvent drop(QPointF(80, 16), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(card.view.get(), &drop);
        QCOMPARE(drop.isAccepted(), opensShelf);
        // Only local files are added: a link with a file adds one, and a link alone adds none.
        QCOMPARE(card.model->files().size(), opensShelf ? 1 : 0);
        // The target highlight is cleared after any drop, accepted or not.
        QVERIFY(!card.view->targeted());
    }

    void noModulesShowsTheEmptyPage()
    {
        CardFixture card(QStringList{});
        card.expand();
        // With no modules the card shows the Home page, and its button leads to Settings as a
        // manual choice.
        QCOMPARE(card.model->selected(), QStringLiteral("Home"));
        QVERIFY(card.view->content()->header()->tabIds().isEmpty());
        QVERIFY(card.visibleTexts().contains(QStringLiteral("A little space, just for you.")));
        QVERIFY(card.click(QStringLiteral("Configure modules")));
        QCOMPARE(card.model->selected(), QStringLiteral("Settings"));
        QVERIFY(card.model->manualSelection());
    }

    void unknownPagesShowFocus_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("page");
        for (const QString &own : {QStringLiteral("Music"), QStringLiteral("Shelf"), QStringLiteral("Projects"),
                                   QStringLiteral("Bar"), QStringLiteral("Themes"), QStringLiteral("Settings"),
                                   QStringLiteral("Home"), QStringLiteral("Focus")})
            QTest::newRow(qPrintable(own)) << own << own;
        // Page names match exactly: an unknown id, a different case or an empty string all show
        // Focus.
        QTest::newRow("unknown") << QStringLiteral("Weather") << QStringLiteral("Focus");
        QTest::newRow("case differs") << QStringLiteral("music") << QStringLiteral("Focus");
        QTest::newRow("empty") << QString() << QStringLiteral("Focus");
    }

    void unknownPagesShowFocus()
    {
        QFETCH(QString, selected);
        QFETCH(QString, page);
        QCOMPARE(PageArea::pageFor(selected), page);
    }

    void focusPageFollowsTheTimer()
    {
        CardFixture card(QStringList{QStringLiteral("Focus")});
        card.expand();
        QCOMPARE(card.model->selected(), QStringLiteral("Focus"));
        auto *page = card.view->content()->pageArea();
        QCOMPARE(page->currentPage(), QStringLiteral("Focus"));
        FocusRing *ring = page->currentWidget()->findChild<FocusRing *>();
        QVERIFY(ring);

        // Ready: a full ring, the 25-minute preset, the ready caption.
        QCOMPARE(ring->targetFraction(), 1.0);
        QVERIFY(card.visibleTexts().contains(QStringLiteral("READY WHEN YOU ARE")));
        QVERIFY(card.visibleTexts().contains(QStringLiteral("25:00")));
        QVERIFY(card.control<CapsuleButton>(QStringLiteral("25m"))->isSelected());
        QVERIFY(card.control(QStringLiteral("Start session")));
        QCOMPARE(card.control(QStringLiteral("Reset timer"))->toolTip(), QStringLiteral("Reset timer"));

        QVERIFY(card.click(QStringLiteral("50m")));
        // The 50-minute preset is 3000 seconds.
        QCOMPARE(card.model->duration(), 3000);
        QVERIFY(card.control<CapsuleButton>(QStringLiteral("50m"))->isSelected());
        QVERIFY(!card.control<CapsuleButton>(QStringLiteral("25m"))->isSelected());
        QCOMPARE(ring->targetFraction(), 1.0);

        // Running: the ring shrinks and the texts change.
        QVERIFY(card.click(QStringLiteral("Start session")));
        QVERIFY(card.model->running());
        // 600 of 3000 seconds leave 2400, a fraction of 0.8; the extra 0.2 s makes sure the tick
        // at 600 has passed.
        card.platform.clock.advance(600.2);
        QTRY_COMPARE(card.model->remaining(), 2400);
        QCOMPARE(ring->targetFraction(), 0.8);
        QVERIFY(card.visibleTexts().contains(QStringLiteral("IN THE ZONE")));
        QVERIFY(card.control(QStringLiteral("Pause session")));

        // Completion: an empty ring and a fresh start button.
        card.platform.clock.advance(2400);
        QTRY_VERIFY(!card.model->running());
        QCOMPARE(ring->targetFraction(), 0.0);
        QVERIFY(card.control(QStringLiteral("Start session")));

        QVERIFY(card.click(QStringLiteral("Reset timer")));
        // Reset restores the chosen 50-minute length, not the 25-minute default.
        QCOMPARE(card.model->remaining(), 3000);
    }

    void ringArcStartsAtTheTopAndRunsClockwise()
    {
        CardFixture card;
        FocusRing ring;
        card.view->environment()->attach(&ring);
        // 25 of 100 draws a quarter circle, from the top to 90° clockwise.
        ring.setProgress(25, 100, false);
        const QImage image = ring.grab().toImage();
        const QColor accent = card.model->palette().primary;
        // Samples along the middle of the stroke, whose centreline radius is half the side less
        // half the line width.
        const double r = (FocusRing::Side - FocusRing::LineWidth) / 2;
        const QPointF centre(FocusRing::Side / 2, FocusRing::Side / 2);
        const auto at = [&](double degreesClockwiseFromTop) {
            const double a = qDegreesToRadians(degreesClockwiseFromTop);
            // Screen y grows downward, so a point at angle a clockwise from the top is (r·sin a,
            // −r·cos a) from the centre. For example, 90° gives (r, 0), the right-hand side.
            return image.pixelColor((centre + QPointF(r * std::sin(a), -r * std::cos(a))).toPoint());
        };
        QVERIFY(near(at(10), accent));  // just after the top
        QVERIFY(near(at(80), accent));  // nearly a quarter round
        QVERIFY(!near(at(120), accent)); // past the end
        QVERIFY(!near(at(-20), accent)); // before the top: the arc never runs counter-clockwise
    }

    void aRunningTimerRepaintsOnlyTheRing()
    {
        CardFixture card(QStringList{QStringLiteral("Focus")});
        card.expand();
        QVERIFY(card.click(QStringLiteral("Start session")));
        QVERIFY(Testing::handlePostedEvents()); // what the click repaints is painted before recording
        // Collects the paint regions of the view and every widget inside it, mapped into view
        // coordinates. It returns false so painting goes on normally.
        struct PaintRecorder : QObject
        {
            QWidget *view = nullptr;
            QRegion painted;
            bool eventFilter(QObject *object, QEvent *event) override
            {
                auto *widget = qobject_cast<QWidget *>(object);
                if (event->type() == QEvent::Paint && widget && (widget == view || view->isAncestorOf(widget))) {
                    const QRegion region = static_cast<QPaintEvent *>(event)->region();
                    painted += region.translated(widget->mapTo(view, QPoint(0, 0)));
                }
                return false;
            }
        } recorder;
        recorder.view = card.view.get();
        qApp->installEventFilter(&recorder);

        const int remaining = card.model->remaining();
        // One fake second makes the running timer tick once.
        card.platform.clock.advance(1);
        QTRY_VERIFY(card.model->remaining() < remaining);
        // Flushes the repaints the tick scheduled while the filter is still installed.
        QVERIFY(Testing::handlePostedEvents());
        qApp->removeEventFilter(&recorder);

        const auto *ring = card.view->findChild<FocusRing *>();
        const QRect ringRect(ring->mapTo(card.view.get(), QPoint(0, 0)), ring->size());
        QVERIFY(!recorder.painted.isEmpty());
        // Any painted area left after removing the ring's rectangle means something outside the
        // ring was repainted.
        QVERIFY2((recorder.painted - ringRect).isEmpty(), qPrintable(QStringLiteral("painted outside the ring: %1")
                                                                         .arg(QDebug::toString(recorder.painted - ringRect))));
    }

    void ringGlidesOnlyWhereTheArcVisiblyMoves()
    {
        // A standalone environment with its own fake clock drives the ring without a card.
        FakeClock clock;
        CardEnvironment environment;
        environment.setClock(&clock);
        FocusRing ring;
        environment.attach(&ring);
        ring.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ring));
        int frames = 0;
        struct PaintCounter : QObject
        {
            int *frames;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*frames;
                return false;
            }
        } paints;
        paints.frames = &frames;
        ring.installEventFilter(&paints);
        // The first paint of the newly shown ring is flushed before counting starts.
        QVERIFY(handlePostedEvents());

        // A second of a 25-minute countdown moves the arc's end by a third of a point: one frame.
        frames = 0;
        ring.setProgress(1499, 1500, true);
        QVERIFY(!ring.isGliding());
        QVERIFY(stepFrames(clock, 1));
        QCOMPARE(frames, 1);
        // Small steps jump straight to the new value instead of gliding.
        QCOMPARE(ring.shownFraction(), 1499.0 / 1500);

        // A new length glides over 0.8 s, at most 30 frames a second: 24 frames 34 ms apart.
        frames = 0;
        // 900 of 1500 is a target of 0.6. At exactly 0.8 s the glide is still marked running, with
        // the shown value just above 0.6.
        ring.setProgress(900, 1500, true);
        QVERIFY(ring.isGliding());
        QVERIFY(stepFrames(clock, 0.8));
        QVERIFY(ring.isGliding());
        QVERIFY(ring.shownFraction() > 0.6 && ring.shownFraction() < 0.61);
        // The extra 0.2 s lets the glide settle without adding frames, since the count stays
        // exactly `GlideSeconds × MaxFramesPerSecond`.
        QVERIFY(stepFrames(clock, 0.2));
        QVERIFY(!ring.isGliding());
        QCOMPARE(frames, int(FocusRing::GlideSeconds * FocusRing::MaxFramesPerSecond));
        QCOMPARE(ring.shownFraction(), 0.6);
    }

    void settingsSwitchesModules()
    {
        CardFixture card;
        card.expand();
        QVERIFY(card.click(QStringLiteral("Modules & settings")));
        // The accessible names of the five module switches on the settings page.
        const QStringList titles = {QStringLiteral("Now Playing"), QStringLiteral("Focus timer"),
                                    QStringLiteral("Codex projects"), QStringLiteral("File Shelf"),
                                    QStringLiteral("Menu bar tray")};
        for (const QString &title : titles)
            QVERIFY2(card.control<MiniSwitch>(title)->isChecked(), qPrintable(title));

        // Off removes the tab and leaves the page where it is; on appends to the stored list.
        QVERIFY(card.click(QStringLiteral("Now Playing")));
        QVERIFY(!card.model->isEnabled(QStringLiteral("Music")));
        QVERIFY(!card.control(QStringLiteral("Music")));
        QCOMPARE(card.model->selected(), QStringLiteral("Settings"));
        QVERIFY(card.click(QStringLiteral("Now Playing")));
        // Re-enabling appends the module to the end of the stored list, yet its tab goes first by
        // catalog order.
        QCOMPARE(card.model->enabledModules().last(), QStringLiteral("Music"));
        QCOMPARE(card.view->content()->header()->tabIds().first(), QStringLiteral("Music"));

        // Everything off: five switches off, the page still there.
        for (const QString &title : titles)
            QVERIFY(card.click(title));
        QVERIFY(card.model->enabledModules().isEmpty());
        QCOMPARE(card.model->selected(), QStringLiteral("Settings"));
        for (const QString &title : titles)
            QVERIFY(!card.control<MiniSwitch>(title)->isChecked());
        QVERIFY(card.control(QStringLiteral("Modules & settings")));
    }

    void footerFollowsTheTimer()
    {
        CardFixture card;
        card.expand();
        QVERIFY(card.visibleTexts().contains(QStringLiteral("Less switching. More doing.")));
        // The footer's texts change with the timer's state.
        QVERIFY(card.visibleTexts().contains(QStringLiteral("TAVELIN")));
        card.model->toggleTimer();
        QVERIFY(card.visibleTexts().contains(QStringLiteral("A little space to focus.")));
    }

    void unknownThemeDrawsGraphite()
    {
        CardFixture card;
        // An id that does not match a theme exactly, here because of the trailing space, draws
        // with the graphite accent.
        card.model->setThemeID(QStringLiteral("Ocean "));
        QCOMPARE(card.view->environment()->style().accent(), NotchTheme::lookup(QStringLiteral("graphite")).primary);
    }

    void contentSitsInsideTheCard()
    {
        CardFixture card;
        card.expand();
        const QRect content = card.view->content()->geometry();
        const QRectF outline = card.view->frame().cardRect();
        QVERIFY(outline.contains(content));
        PageArea *pages = card.view->content()->pageArea();
        QCOMPARE(pages->height(), PageArea::Height);
        // 620 − 2 × 34 = 552.
        QCOMPARE(pages->width(), 620 - 2 * 34);
        // The footer fits above the card's bottom inset.
        const QRect footer = card.view->content()->footer()->geometry();
        // The footer's geometry is relative to the content, so adding the content's top gives view
        // coordinates.
        QVERIFY(content.top() + footer.bottom() <= outline.bottom() - CardContent::BottomInset + 1);
    }

    void longTextsKeepTheirLinesAndLayout()
    {
        // A single word with no break opportunities, far wider than the label.
        const QString huge = QString(10000, QLatin1Char('x'));
        for (int lines : {1, 2}) {
            QWidget holder;
            holder.resize(300, 200);
            TextLabel label(huge, TextStyle::of(20), Tone::Foreground, &holder);
            label.setMaxLines(lines);
            label.setGeometry(0, 0, 300, label.heightForWidth(300));
            const QStringList shown = label.visibleLines(300);
            QCOMPARE(shown.size(), lines);
            // The last shown line ends in U+2026, the horizontal ellipsis.
            QVERIFY(shown.last().endsWith(QChar(0x2026)));
            // A small minimum width lets the label shrink instead of widening its layout.
            QVERIFY(label.minimumSizeHint().width() < 50);
            // Height is fixed by the line cap, so narrowing from 300 to 200 does not change it.
            QCOMPARE(label.heightForWidth(300), label.heightForWidth(200));
        }
    }
};

TAVELIN_TEST_MAIN(CardTest)
#include "tst_card.moc"
