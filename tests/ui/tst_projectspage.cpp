// The projects page: the list's order, pins, opening a project's chat without freezing the
// card, and what a hostile database can put in its rows.
#include "CardFixture.h"
#include "CodexFixture.h"
#include "CodexProjectPrinting.h"
#include "TestMain.h"

#include "codex/CodexProjects.h"
#include "platform/Preferences.h"
#include "ui/PageArea.h"
#include "ui/CardContent.h"
#include "ui/kit/ContentButton.h"
#include "ui/kit/LazyList.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/ProjectRow.h"
#include "ui/pages/ProjectsPage.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Tavelin;
using namespace Tavelin::Testing;
using Thread = CodexFixture::Thread;

namespace {

CodexProject project(const char *id)
{
    return {QString::fromUtf8(id), QString::fromUtf8(id).toUpper(), QString(), std::nullopt, std::nullopt};
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *each : list)
        result.append(QString::fromUtf8(each));
    return result;
}


// A card showing the projects page over a Codex database in the fixture's folder.
class ProjectsCard
{
public:
    // The body runs after the member CardFixture is built, because it needs that fixture's folder.
    // It remembers the old CODEX_HOME and points the variable at that folder, so the Codex
    // database the page reads is the one each test fills; the destructor puts the old value back.
    ProjectsCard()
        : m_codexHome(qgetenv("CODEX_HOME"))
    {
        qputenv("CODEX_HOME", QFile::encodeName(card.platform.directory.path()));
    }
    ~ProjectsCard() { qputenv("CODEX_HOME", m_codexHome); }

    // This is the file each test writes through CodexFixture before open(), inside the folder that
    // CODEX_HOME now names.
    QString databasePath() const { return card.platform.directory.filePath(QStringLiteral("state_5.sqlite")); }

    // Opens the card on the projects page once the projects have been read.
    bool open()
    {
        // The spy is made before the page is selected and the card expanded. A refresh emitted
        // during expand() is therefore already recorded, and calling wait() on its own would then
        // sit until its timeout.
        QSignalSpy refreshed(card.model->codex(), &CodexProjects::refreshed);
        card.model->setManualSelection(true);
        // The page is chosen before expand(), so the card opens straight onto the projects list.
        card.model->setSelected(Pages::Projects);
        card.expand();
        // The read may already have come back while the card opened.
        return !refreshed.isEmpty() || refreshed.wait();
    }

    ProjectsPage *page() const
    {
        // qobject_cast gives null if the page area holds no ProjectsPage under this key.
        return qobject_cast<ProjectsPage *>(card.view->content()->pageArea()->page(Pages::Projects));
    }

    // The row whose open button is named after the project.
    ProjectRow *row(const QString &name) const
    {
        // Several widgets can carry the project's name, such as a label and the open button. Only
        // the ContentButton's parent is taken as the row. The result is null when no button
        // exists, for example when the LazyList has not built that row.
        for (QWidget *control : card.controls(name)) {
            if (qobject_cast<ContentButton *>(control))
                return qobject_cast<ProjectRow *>(control->parentWidget());
        }
        return nullptr;
    }

    // This is public so tests can reach the model, the view, the platform doubles and the clock
    // directly.
    CardFixture card;

private:
    // This holds CODEX_HOME as it was before the card existed, for the destructor to restore.
    QByteArray m_codexHome;
};

} // namespace

class ProjectsPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the store's ids in order, the pinned ids in pin order, and the ids the page
    // is expected to show.
    void displayedOrder_data()
    {
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<QStringList>("pinned");
        QTest::addColumn<QStringList>("shown");

        const QStringList store = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        QTest::newRow("no pins: store order") << store << QStringList() << store;
        QTest::newRow("pins first, in pin order")
            << store << QStringList{QStringLiteral("c"), QStringLiteral("a")}
            << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")};
        QTest::newRow("a pin whose project is gone is skipped")
            << store << QStringList{QStringLiteral("gone"), QStringLiteral("d")}
            << QStringList{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // displayed() does not drop a repeated pin: "b" pinned twice appears twice before the
        // rest.
        QTest::newRow("a pin listed twice, as favorites lists it")
            << store << QStringList{QStringLiteral("b"), QStringLiteral("b")}
            << QStringList{QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")};
        // Pins are only used for projects that exist, so an empty store shows nothing even with a
        // pin.
        QTest::newRow("no projects") << QStringList() << QStringList{QStringLiteral("a")} << QStringList();
    }

    void displayedOrder()
    {
        QFETCH(QStringList, store);
        QFETCH(QStringList, pinned);
        QFETCH(QStringList, shown);
        QList<CodexProject> projects;
        // project() makes each id's name its upper-case form, for example "c" becomes "C". Only
        // the ids are compared.
        for (const QString &id : store)
            projects.append(project(id.toUtf8().constData()));
        // The static displayed() is called directly, so this case needs no card or database.
        QCOMPARE(idsOf(ProjectsPage::displayed(projects, pinned)), shown);
    }

    void rowsShowNameAndLatestChat()
    {
        ProjectsCard card;
        {
            // Ending this scope destroys the fixture, so the page opens a database that is already
            // written.
            CodexFixture codex(card.databasePath());
            codex.addProject("alpha", "Alpha", 0);
            codex.addThread(Thread("a1").project("alpha").updated(10).named("Fix the build"));
            // Beta has no thread, which is why its row is expected to show "No active local chat".
            codex.addProject("beta", "Beta", 1);
        }
        QVERIFY(card.open());
        const QStringList texts = card.card.visibleTexts();
        for (const char *text : {"Pick up where you left off.", "Pin a project. Open its most recently updated chat.",
                                 "Alpha", "Fix the build", "Beta", "No active local chat"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        QVERIFY(card.card.control(QStringLiteral("Refresh Codex projects")));
        // An unpinned row shows the plain "pin" symbol in the secondary tone. Once pinned, it
        // shows "pin.fill" in the accent tone.
        QCOMPARE(card.row(QStringLiteral("Beta"))->pinButton()->symbol(), QStringLiteral("pin"));
        QCOMPARE(card.row(QStringLiteral("Beta"))->pinButton()->tone(), Tone::Secondary);
    }

    void emptyStoreShowsHeaderAndEmptyList()
    {
        ProjectsCard card;
        // This creates the database with no projects and closes it at once. The page must treat an
        // empty store as a valid, empty list, not as the cannotOpen error.
        CodexFixture(card.databasePath()).close();
        QVERIFY(card.open());
        QCOMPARE(card.page()->list()->count(), 0);
        QVERIFY(card.card.visibleTexts().contains(QStringLiteral("Pick up where you left off.")));
        QVERIFY(!card.card.visibleTexts().contains(CodexError::cannotOpen().message));
    }

    void pinMovesTheRowAndPersists()
    {
        ProjectsCard card;
        {
            CodexFixture codex(card.databasePath());
            codex.addProject("alpha", "Alpha", 0);
            codex.addProject("beta", "Beta", 1);
            codex.addProject("gamma", "Gamma", 2);
        }
        QVERIFY(card.open());
        QCOMPARE(idsOf(card.page()->shownProjects()), names({"alpha", "beta", "gamma"}));

        // Pinning the last project moves it to the front: alpha, beta, gamma becomes gamma, alpha,
        // beta.
        QTest::mouseClick(card.row(QStringLiteral("Gamma"))->pinButton(), Qt::LeftButton);
        QCOMPARE(idsOf(card.page()->shownProjects()), names({"gamma", "alpha", "beta"}));
        SymbolButton *pin = card.row(QStringLiteral("Gamma"))->pinButton();
        QCOMPARE(pin->symbol(), QStringLiteral("pin.fill"));
        QCOMPARE(pin->tone(), Tone::Accent);
        QCOMPARE(pin->toolTip(), QStringLiteral("Unpin project"));
        QCOMPARE(CardFixture::accessibleName(pin), QStringLiteral("Unpin project"));
        // A fresh Preferences read from the file on disk proves the pin was written out, not just
        // held in memory.
        const Preferences stored(card.card.platform.preferencesPath()); // as the next start reads it
        QCOMPARE(stored.stringList(QStringLiteral("pinnedCodexProjects")), QStringList{QStringLiteral("gamma")});

        // Unpinning puts it back in its place in the store's order.
        QTest::mouseClick(card.row(QStringLiteral("Gamma"))->pinButton(), Qt::LeftButton);
        QCOMPARE(idsOf(card.page()->shownProjects()), names({"alpha", "beta", "gamma"}));
        QCOMPARE(card.row(QStringLiteral("Gamma"))->pinButton()->toolTip(), QStringLiteral("Pin project"));
    }

    void pinGlidesUnlessMotionIsReduced_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }

    void pinGlidesUnlessMotionIsReduced()
    {
        QFETCH(bool, reduceMotion);
        ProjectsCard card;
        // Motion preference is set and announced before any row exists, so the rows are built with
        // it.
        card.card.platform.appearance.motionReduced = reduceMotion;
        Q_EMIT card.card.platform.appearance.changed();
        {
            CodexFixture codex(card.databasePath());
            for (int index = 0; index < 3; ++index)
                codex.addProject("p" + QByteArray::number(index), "Project " + QByteArray::number(index), index);
        }
        QVERIFY(card.open());
        ProjectRow *last = card.row(QStringLiteral("Project 2"));
        const int before = last->y();
        QTest::mouseClick(last->pinButton(), Qt::LeftButton);
        // The target is the y of list slot 0, the place a pinned row ends up.
        const int target = int(card.page()->list()->itemRect(0).y());
        if (reduceMotion) {
            QCOMPARE(last->y(), target);
            return;
        }
        // The fixture's clock only moves when told. At 0.1 s the row must lie strictly between its
        // old y and slot 0; after 2 more seconds it must sit exactly at slot 0.
        card.card.platform.clock.advance(0.1);
        QVERIFY(last->y() < before && last->y() > target); // on its way
        card.card.platform.clock.advance(2);
        QCOMPARE(last->y(), target);
    }

    // A row that moves away from under a still pointer takes no highlight along, and the row
    // that comes under it shows one, as if the pointer had moved.
    void highlightStaysUnderAStillPointer()
    {
        ProjectsCard card;
        {
            CodexFixture codex(card.databasePath());
            for (int index = 0; index < 3; ++index)
                codex.addProject("p" + QByteArray::number(index), "Project " + QByteArray::number(index), index);
        }
        QVERIFY(card.open());
        // With p0, p1, p2 shown, pinning p2 gives p2, p0, p1. So Project 1 moves from slot 1 into
        // slot 2, exactly under the pointer that rests on p2's old pin button.
        SymbolButton *moving = card.row(QStringLiteral("Project 2"))->pinButton();
        const QPoint centre = moving->rect().center();
        QTest::mouseMove(moving, centre);
        QTRY_VERIFY(moving->underMouse());

        QTest::mouseClick(moving, Qt::LeftButton, {}, centre);
        SymbolButton *arrived = card.row(QStringLiteral("Project 1"))->pinButton();
        // The arrived button's centre must be the same screen point as the unmoved cursor; this is
        // checked before it is expected to report underMouse().
        QCOMPARE(arrived->mapToGlobal(arrived->rect().center()), QCursor::pos());
        QTRY_VERIFY(arrived->underMouse());
        QVERIFY(!moving->underMouse());
    }

    void openingCollapsesOnlyOnSuccess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<bool>("collapses");
        QTest::addColumn<QString>("message");

        // In the first two rows the URL opener accepts, so only the chat's presence decides the
        // outcome. In the third row Alpha has a chat but the opener refuses it, so the card stays
        // expanded and shows the install hint.
        QTest::newRow("chat opened") << QStringLiteral("Alpha") << true << true << QString();
        QTest::newRow("no chat yet") << QStringLiteral("Beta") << true << false
                                     << QStringLiteral("This project has no active local chat yet. Open a chat in Codex first.");
        QTest::newRow("Codex not installed")
            << QStringLiteral("Alpha") << false << false
            << QStringLiteral("Could not open Codex. Check that the desktop app is installed.");
    }

    void openingCollapsesOnlyOnSuccess()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepts);
        QFETCH(bool, collapses);
        QFETCH(QString, message);

        ProjectsCard card;
        {
            CodexFixture codex(card.databasePath());
            codex.addProject("alpha", "Alpha", 0);
            codex.addThread(Thread("a1").project("alpha").updated(10).named("Chat"));
            codex.addProject("beta", "Beta", 1);
        }
        // This is set before opening, so the attempt that follows sees the refusal.
        card.card.platform.urlOpener.accepts = accepts;
        QVERIFY(card.open());
        QTest::mouseClick(card.row(name)->openButton(), Qt::LeftButton);
        // Opening finishes asynchronously, so the expanded state is only checked after opening()
        // turns false.
        QTRY_VERIFY(!card.page()->opening());
        QCOMPARE(card.card.model->expanded(), !collapses);
        if (collapses) {
            // On success the opener was asked exactly once, for Alpha's thread a1.
            QCOMPARE(card.card.platform.urlOpener.opened, QList<QUrl>{QUrl(QStringLiteral("codex://threads/a1"))});
            return;
        }
        QVERIFY(card.card.visibleTexts().contains(message));
    }

    // While Codex holds its database, opening waits in the background: the card keeps
    // turning, the row shows it is working, and pressing it again asks nothing twice.
    void openingWaitsWithoutFreezing()
    {
        ProjectsCard card;
        {
            CodexFixture codex(card.databasePath());
            codex.addProject("alpha", "Alpha", 0);
            codex.addThread(Thread("a1").project("alpha").updated(10).named("Chat"));
        }
        QVERIFY(card.open());
        // This is a second connection to the already-written schema. BEGIN EXCLUSIVE keeps the
        // page's read waiting until the COMMIT about 300 ms later.
        auto lock = std::make_unique<CodexFixture>(card.databasePath(), CodexFixture::Schema::Existing);
        lock->execute("BEGIN EXCLUSIVE");
        int ticks = 0;
        QTimer ticker;
        // The ticker fires every 5 ms while the read waits. At least 20 ticks within the wait
        // shows the event loop kept running during the open.
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(5);
        // The lambda commits, then resets the unique_ptr to close that connection. `lock` is
        // captured by reference, so it must outlive the timer.
        QTimer::singleShot(300, this, [&lock] {
            lock->execute("COMMIT");
            lock.reset();
        });

        ContentButton *alpha = card.row(QStringLiteral("Alpha"))->openButton();
        QTest::mouseClick(alpha, Qt::LeftButton);
        QVERIFY(card.page()->opening());
        QVERIFY(card.row(QStringLiteral("Alpha"))->opening());
        // This is a second press while the first open is still pending. opened.size() == 1 below
        // shows it sent no second request.
        QTest::mouseClick(alpha, Qt::LeftButton);
        QTRY_VERIFY(!card.card.model->expanded());
        QVERIFY(ticks >= 20);
        QCOMPARE(card.card.platform.urlOpener.opened.size(), 1);
    }

    void hostileRowsStayOneLine()
    {
        ProjectsCard card;
        // A 10000-character name and thread title test eliding.
        const QByteArray longName(10000, 'n');
        {
            CodexFixture codex(card.databasePath());
            // The id holds '/' and '#'.
            codex.addProject("a/b#c", longName, 0);
            codex.addThread(Thread("t").project("a/b#c").updated(1).named(QByteArray(10000, 't') + "\n\xff\xfe"));
            // The third project adds stray 0xff, 0xfe and a lone 0xc3 byte, plus newlines.
            codex.addProject("bad\xff", "Line\nbreak \xc3", 1);
        }
        QVERIFY(card.open());
        // The name is all 'n', so its Latin-1 decoding equals the stored UTF-8 text.
        ProjectRow *row = card.row(QString::fromLatin1(longName));
        QVERIFY(row);
        // The row keeps its fixed height whatever its labels hold.
        QCOMPARE(row->height(), int(ProjectRow::Height));
        for (TextLabel *label : row->findChildren<TextLabel *>()) {
            QCOMPARE(label->visibleLines(label->width()).size(), 1);
            QVERIFY(label->width() < card.page()->width());
        }
        // The dangling 0xc3 at the end reads as U+FFFD and the newline stays in the name, yet a
        // row with that exact name is found.
        QVERIFY(card.row(QStringLiteral("Line\nbreak ") + QChar(QChar::ReplacementCharacter)));
    }

    void aThousandProjectsBuildOnlyTheRowsInView()
    {
        ProjectsCard card;
        {
            CodexFixture codex(card.databasePath());
            // A single transaction keeps the 1000 inserts from each being committed separately.
            codex.execute("BEGIN");
            for (int index = 0; index < 1000; ++index)
                codex.addProject("p" + QByteArray::number(index), "Project " + QByteArray::number(index), index);
            codex.execute("COMMIT");
        }
        QVERIFY(card.open());
        LazyList *list = card.page()->list();
        QCOMPARE(list->count(), 1000);
        // All 1000 entries are counted, but at most 8 rows are built at once.
        QVERIFY2(list->builtItems() <= 8, qPrintable(QString::number(list->builtItems())));
        QVERIFY(card.row(QStringLiteral("Project 0")));

        // The list sits in the scroll area's viewport, so its grandparent is the
        // QAbstractScrollArea; the cast gives null otherwise.
        auto *scroll = qobject_cast<QAbstractScrollArea *>(list->parentWidget()->parentWidget());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // This lets the list react to the new scroll position before rows are looked up.
        QApplication::processEvents();
        QVERIFY(card.row(QStringLiteral("Project 999")));
        // Project 0 is now out of view, so its row is no longer built and row() returns null.
        QVERIFY(!card.row(QStringLiteral("Project 0")));
        QVERIFY(list->builtItems() <= 8);
    }
};

TAVELIN_TEST_MAIN(ProjectsPageTest)
#include "tst_projectspage.moc"
