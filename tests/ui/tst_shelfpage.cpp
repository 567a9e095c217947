// The shelf page: the strip or the drop zone, adding with the dialog, dragging out, revealing
// in the file manager and removing, and shelves that are long or hold odd items.
#include "CardFixture.h"
#include "FakeFileManager1.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "platform/linux/DesktopApplicationIcons.h"
#include "platform/linux/FreedesktopFileManager.h"
#include "platform/linux/MenuTracker.h"
#include "ui/CardContent.h"
#include "ui/PageArea.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/CardScrollArea.h"
#include "ui/kit/FileIcons.h"
#include "ui/kit/IconView.h"
#include "ui/kit/LazyList.h"
#include "ui/kit/RoundedTile.h"
#include "ui/kit/Spring.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/ShelfFileDialog.h"
#include "ui/pages/ShelfPage.h"
#include "ui/pages/ShelfTile.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QListView>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// A card on the shelf page with real files in a folder of its own.
class ShelfCard
{
public:
    explicit ShelfCard(bool reduceMotion = true, ApplicationIcons *icons = nullptr)
        : card(std::nullopt, reduceMotion, QString(), [icons](PlatformContext &context) { context.applicationIcons = icons; })
    {
        card.model->setManualSelection(true);
        card.model->setSelected(Pages::Shelf);
        card.expand();
    }

    QUrl file(const QString &name, bool folder = false)
    {
        const QString path = card.platform.directory.filePath(name);
        if (folder) {
            QDir().mkpath(path);
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
        return QUrl::fromLocalFile(path);
    }

    ShelfPage *page() const { return qobject_cast<ShelfPage *>(card.view->content()->pageArea()->page(Pages::Shelf)); }

    // The files the strip shows, in its order.
    QList<QUrl> shown() const
    {
        QList<QUrl> urls;
        for (const QString &key : page()->list()->keys())
            urls.append(QUrl(key));
        return urls;
    }

    // Runs a tile's context-menu entry as a person would pick it.
    void pick(const QUrl &file, const QString &entry)
    {
        QMenu *menu = page()->tileFor(file)->menu();
        for (QAction *action : menu->actions()) {
            if (action->text() == entry)
                action->trigger();
        }
        QApplication::processEvents();
    }

    CardFixture card;
};

// An icon theme of the user's, as the desktop names it, under the test's own data folder.
struct UserIconTheme
{
    static inline const QString Name = QStringLiteral("Hostile");

    UserIconTheme()
    {
        writeFile(folder() + QStringLiteral("/index.theme"),
                  "[Icon Theme]\nName=Hostile\nInherits=hicolor\nDirectories=scalable/mimetypes\n\n"
                  "[scalable/mimetypes]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    }
    ~UserIconTheme() { QDir(folder()).removeRecursively(); }

    static QString folder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icons/") + Name; }
    void add(const QString &icon, const QByteArray &drawing) const
    {
        writeFile(folder() + QStringLiteral("/scalable/mimetypes/") + icon + QStringLiteral(".svg"), drawing);
    }
};

// The colour in the middle of the icon a tile shows.
QColor iconMiddle(const ShelfTile *tile)
{
    const int side = int(ShelfTile::IconSide);
    return tile->iconView()->icon().pixmap(QSize(side, side)).toImage().pixelColor(side / 2, side / 2);
}

} // namespace

class ShelfPageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;

private Q_SLOTS:
    void initTestCase()
    {
        // Icon themes of the test's own, which no other test sees.
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    }

    // A theme's drawing may name a FIFO as a picture to show inside it: Qt's SVG reader would
    // open it, on the thread that draws, and wait for ever.
    void aThemeIconNamingAFifoNeitherHangsTheCardNorGoesMissing()
    {
        const UserIconTheme theme;
        const QString fifo = m_data.filePath(QStringLiteral("pipe"));
        QVERIFY(makeFifo(fifo));
        theme.add(QStringLiteral("text-plain"),
                  "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='48' height='48'>"
                  "<rect width='48' height='48' fill='#00ff00'/><image xlink:href='" + QFile::encodeName(fifo)
                      + "' width='48' height='48'/></svg>");
        QIcon::setThemeName(UserIconTheme::Name);
        DesktopApplicationIcons icons(nullptr, nullptr, UserIconTheme::Name);
        ShelfCard shelf(true, &icons);
        const QUrl text = shelf.file(QStringLiteral("notes.txt"));
        bool drawn = false;
        QVERIFY(returnsHereWhileFifosWait(
            [&] {
                shelf.card.model->dropFiles({text});
                QApplication::processEvents();
                drawn = QTest::qWaitFor([&] { return iconMiddle(shelf.page()->tileFor(text)) == QColor(0x00, 0xff, 0x00); });
            },
            {fifo}));
        QVERIFY(drawn);
        QIcon::setThemeName(QString());
    }

    // Icons are read by the app itself now, not by Qt's theme loader: for the theme the app
    // installs they look as Qt's loader drew them.
    void fileIconsLookAsTheThemeDrawsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("text") << QStringLiteral("notes.txt") << false;
        QTest::newRow("picture") << QStringLiteral("photo.png") << false;
        QTest::newRow("document") << QStringLiteral("report.pdf") << false;
        QTest::newRow("archive") << QStringLiteral("backup.tar.gz") << false;
        QTest::newRow("unknown type") << QStringLiteral("data.zzqq") << false;
        QTest::newRow("folder") << QStringLiteral("Projects") << true;
    }

    void fileIconsLookAsTheThemeDrawsThem()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        const QString theme = QStringLiteral("Adwaita");
        DesktopApplicationIcons icons(nullptr, nullptr, theme);
        ShelfCard shelf(true, &icons);
        const QUrl file = shelf.file(name, folder);
        shelf.card.model->add({file});
        const ShelfTile *tile = shelf.page()->tileFor(file);
        const QSize side(int(ShelfTile::IconSide), int(ShelfTile::IconSide));
        const QImage placeholder = tile->iconView()->icon().pixmap(side).toImage();
        QTRY_VERIFY(tile->iconView()->icon().pixmap(side).toImage() != placeholder);

        // Qt's offscreen platform names no places for themes: the standard ones.
        QIcon::setThemeSearchPaths(QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                             QStandardPaths::LocateDirectory));
        QIcon::setThemeName(theme);
        const QStringList names = FileIcons::forFile(file).themeNames;
        QIcon expected;
        for (auto it = names.crbegin(); it != names.crend(); ++it)
            expected = QIcon::fromTheme(*it, expected);
        QVERIFY(!expected.isNull());
        const QImage shown = tile->iconView()->icon().pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage drawn = expected.pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QIcon::setThemeName(QString());
        QCOMPARE(shown.size(), drawn.size());
        QCOMPARE(shown, drawn);
    }

    void emptyShelfShowsTheDropZone()
    {
        ShelfCard shelf;
        QVERIFY(shelf.page()->dropZone()->isVisible());
        QVERIFY(!shelf.page()->strip()->isVisible());
        const QStringList texts = shelf.card.visibleTexts();
        for (const char *text : {"A place between places.", "Drop files here. Drag them out when you\u2019re ready.",
                                 "Drop something here"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        QVERIFY(shelf.card.control(QStringLiteral("Add files")));

        shelf.card.model->add({shelf.file(QStringLiteral("a.txt"))});
        QVERIFY(!shelf.page()->dropZone()->isVisible());
        QVERIFY(shelf.page()->strip()->isVisible());
        shelf.pick(shelf.shown().first(), ShelfTile::RemoveText);
        QVERIFY(shelf.page()->dropZone()->isVisible());
        QVERIFY(!shelf.page()->strip()->isVisible());
    }

    // The shelf's rules as the strip shows them: no doubles, new items at the end, folders
    // like files, and an item removed and added again goes to the end.
    void stripFollowsTheShelf()
    {
        ShelfCard shelf;
        const QUrl a = shelf.file(QStringLiteral("a.txt"));
        const QUrl b = shelf.file(QStringLiteral("b.txt"));
        const QUrl c = shelf.file(QStringLiteral("c.txt"));
        const QUrl folder = shelf.file(QStringLiteral("Folder"), true);

        shelf.card.model->dropFiles({a});
        shelf.card.model->dropFiles({a});
        QCOMPARE(shelf.shown(), QList<QUrl>{a});
        shelf.card.model->dropFiles({b, a, folder, b});
        QCOMPARE(shelf.shown(), (QList<QUrl>{a, b, folder}));
        shelf.pick(a, ShelfTile::RemoveText);
        QCOMPARE(shelf.shown(), (QList<QUrl>{b, folder}));
        shelf.card.model->add({c, a});
        QCOMPARE(shelf.shown(), (QList<QUrl>{b, folder, c, a}));
        QCOMPARE(shelf.page()->tileFor(folder)->nameLabel()->text(), QStringLiteral("Folder"));
        QVERIFY(!shelf.page()->tileFor(folder)->iconView()->icon().isNull());
    }

    void addFilesDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // One modal dialog for files and folders together; while it is up the card neither
    // opens nor closes.
    void addFilesDialog()
    {
        QFETCH(bool, confirm);
        ShelfCard shelf;
        const QUrl kept = shelf.file(QStringLiteral("kept.txt"));
        shelf.card.model->add({kept});
        const QUrl report = shelf.file(QStringLiteral("report.pdf"));
        const QUrl folder = shelf.file(QStringLiteral("Photos"), true);
        const QUrl notes = shelf.file(QStringLiteral("notes.md"));
        MenuTracker tracker;

        QVERIFY(shelf.card.click(QStringLiteral("Add files")));
        auto *dialog = qobject_cast<ShelfFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog, shelf.page()->dialog());
        QVERIFY(tracker.modalWindowActive());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));

        // A second press brings the same dialog forward.
        QVERIFY(shelf.card.click(QStringLiteral("Add files")));
        QCOMPARE(QApplication::activeModalWidget(), dialog);

        // Picked one after the other with Ctrl held.
        dialog->setDirectory(shelf.card.platform.directory.path());
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        auto *files = qobject_cast<QFileSystemModel *>(view->model());
        QVERIFY(files);
        QTRY_VERIFY(files->rowCount(view->rootIndex()) >= 4);
        for (const QUrl &picked : {notes, folder, report})
            view->selectionModel()->select(files->index(picked.toLocalFile()),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (confirm)
            dialog->accept();
        else
            dialog->reject();
        QTRY_VERIFY(!shelf.page()->dialog());
        QVERIFY(!tracker.modalWindowActive());
        QCOMPARE(shelf.shown(), confirm ? (QList<QUrl>{kept, notes, folder, report}) : QList<QUrl>{kept});
    }

    void dragCarriesExactlyTheFileUrl()
    {
        ShelfCard shelf;
        const QUrl file = shelf.file(QStringLiteral("Caf\u00e9 #1.txt"));
        shelf.card.model->add({file});
        const std::unique_ptr<QMimeData> data(shelf.page()->tileFor(file)->dragData());
        QCOMPARE(data->formats(), QStringList{QStringLiteral("text/uri-list")});
        QCOMPARE(data->urls(), QList<QUrl>{file});
        QCOMPARE(shelf.shown(), QList<QUrl>{file}); // dragging out leaves the item on the shelf
    }

    // A drag out of the shelf leaves the card, which closes behind it: its content fades out
    // while the page turns to the automatic one. Qt cannot paint one fading widget inside
    // another (each would paint the window at once), so nothing may fade inside the content.
    void closingBehindADragPaintsCleanly()
    {
        ShelfCard shelf(/*reduceMotion=*/false);
        const QUrl file = shelf.file(QStringLiteral("notes.txt"));
        shelf.card.model->add({file});
        QWidget *content = shelf.card.view->content();
        shelf.card.platform.clock.advance(1); // the card's spring has settled
        QTRY_VERIFY(content->isVisible() && !content->graphicsEffect()); // open and settled

        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter")));
        shelf.card.collapse();
        QCOMPARE(shelf.card.model->selected(), Pages::Music); // the automatic page
        QVERIFY(content->graphicsEffect());
        QStringList nested;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *inner : content->findChildren<QWidget *>()) {
                    if (inner->graphicsEffect())
                        nested.append(inner->objectName());
                }
                shelf.card.view->repaint();
                shelf.card.platform.clock.advance(SpringAnimation::FrameInterval); // the next frame
                return !content->isVisible();
            }(),
            5000);
        QCOMPARE(nested, QStringList());
    }

    // The tile's menu pauses hovering while it is open, and its first entry reaches the file
    // manager with the item's URL.
    void showInFileManagerReachesTheFileManager()
    {
        FakeFileManager1 fileManager;
        QVERIFY(fileManager.registered());
        MenuTracker tracker;
        ShelfCard shelf;
        FreedesktopFileManager manager(&shelf.card.platform.urlOpener);
        shelf.card.view->environment()->setFileManager(&manager);
        const QUrl file = shelf.file(QStringLiteral("report.pdf"));
        shelf.card.model->add({file});

        ShelfTile *tile = shelf.page()->tileFor(file);
        QContextMenuEvent press(QContextMenuEvent::Mouse, tile->rect().center(), tile->mapToGlobal(tile->rect().center()));
        QApplication::sendEvent(tile, &press);
        QMenu *menu = tile->menu();
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(tracker.tracking());
        QStringList entries;
        for (const QAction *action : menu->actions())
            entries.append(action->text());
        QCOMPARE(entries, (QStringList{QStringLiteral("Show in File Manager"), QStringLiteral("Remove from shelf")}));
        menu->close();
        QTRY_VERIFY(!tracker.tracking());

        QSignalSpy called(&fileManager, &FakeFileManager1::called);
        shelf.pick(file, ShelfTile::RevealText);
        // The answer can come while the pick still runs the event loop: count, do not wait.
        QTRY_COMPARE(called.size(), 1);
        QCOMPARE(fileManager.calls.first().uris, QStringList{file.toString(QUrl::FullyEncoded)});
        QCOMPARE(shelf.shown(), QList<QUrl>{file});
    }

    void longNamesStayOneLineWithin85Points()
    {
        ShelfCard shelf;
        const QUrl file = shelf.file(QStringLiteral("A rather long name for a quarterly report, final version.pdf"));
        const QUrl broken = shelf.file(QStringLiteral("two\nlines.txt"));
        shelf.card.model->add({file, broken});
        for (const QUrl &each : {file, broken}) {
            TextLabel *name = shelf.page()->tileFor(each)->nameLabel();
            QCOMPARE(name->width(), 85);
            const QStringList lines = name->visibleLines(name->width());
            QCOMPARE(lines.size(), 1);
            QCOMPARE(name->height(), name->sizeHint().height());
        }
        QVERIFY(shelf.page()->tileFor(file)->nameLabel()->visibleLines(85).first().endsWith(QChar(0x2026)));
    }

    void directionControlsInNamesAreShownNeutralised_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override") << QStringLiteral("\u202Eexe.txt.live") << QStringLiteral("\uFFFDexe.txt.live");
        QTest::newRow("isolate and pop") << QStringLiteral("a\u2067b\u2069c") << QStringLiteral("a\uFFFDb\uFFFDc");
        // Hebrew reads right to left by itself; nothing is changed.
        QTest::newRow("a right-to-left script") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt");
    }

    void directionControlsInNamesAreShownNeutralised()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, shown);
        ShelfCard shelf;
        const QUrl file = shelf.file(fileName);
        shelf.card.model->add({file});
        QCOMPARE(shelf.page()->tileFor(file)->nameLabel()->text(), shown);
        QVERIFY(!shelf.page()->tileFor(file)->toolTip().contains(QChar(0x202E)));
    }

    // Items stay until removed, whatever happened to them meanwhile.
    void itemsThatAreGoneStayUntilRemoved()
    {
        ShelfCard shelf;
        const QUrl file = shelf.file(QStringLiteral("draft.txt"));
        const QUrl locked = shelf.file(QStringLiteral("Private"), true);
        QFile::setPermissions(locked.toLocalFile(), QFileDevice::Permissions());
        shelf.card.model->add({file, locked, QUrl::fromLocalFile(QStringLiteral("/nowhere/at all.txt"))});
        QVERIFY(QFile::remove(file.toLocalFile()));
        shelf.card.model->add({shelf.file(QStringLiteral("later.txt"))});

        QCOMPARE(shelf.shown().size(), 4);
        QCOMPARE(shelf.page()->tileFor(file)->nameLabel()->text(), QStringLiteral("draft.txt"));
        QVERIFY(!shelf.page()->tileFor(file)->iconView()->icon().isNull());
        shelf.pick(file, ShelfTile::RemoveText);
        shelf.pick(locked, ShelfTile::RemoveText);
        QCOMPARE(shelf.shown().size(), 2);
        QFile::setPermissions(locked.toLocalFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void tenThousandItemsBuildOnlyTheTilesInView()
    {
        ShelfCard shelf;
        QList<QUrl> files;
        for (int index = 0; index < 10000; ++index)
            files.append(QUrl::fromLocalFile(QStringLiteral("/shelf/item %1.txt").arg(index)));
        shelf.card.model->dropFiles(files);
        QCOMPARE(shelf.shown(), files);
        LazyList *list = shelf.page()->list();
        QVERIFY2(list->builtItems() <= 8, qPrintable(QString::number(list->builtItems())));

        QScrollBar *bar = shelf.page()->strip()->activeScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        QVERIFY(shelf.page()->tileFor(files.last()));
        QVERIFY(!shelf.page()->tileFor(files.first()));
        QVERIFY2(list->builtItems() <= 8, qPrintable(QString::number(list->builtItems())));
    }
};

TAVELIN_TEST_MAIN(ShelfPageTest)
#include "tst_shelfpage.moc"
