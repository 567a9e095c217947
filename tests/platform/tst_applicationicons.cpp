// Application icons from desktop entries and icon themes, on folders made by the test.
#include "TestMain.h"
#include "platform/linux/DesktopApplicationIcons.h"
#include "platform/linux/DesktopEntryNames.h"
#include "platform/linux/DesktopProcessApplications.h"
#include "platform/linux/IconThemeLookup.h"

#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Tavelin;
using Tavelin::Testing::writeFile;

namespace {

// The parent folders are made first because QImage::save does not create them; a failed QVERIFY
// here returns only from this helper, and the calling test is still marked as failed.
void writePng(const QString &path, int side, QColor colour = Qt::red)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

// A 16 by 16 square in one fill colour; the colour is pasted into the attribute as it is, so it
// must hold no quote.
QByteArray svg(const char *fill)
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' fill='")
        + fill + "'/></svg>";
}

// Themes under one base folder:
//   Test (inherits Parent): 16x16/apps fixed, 48x48/apps threshold
//   Parent (inherits Test: a loop): scalable/apps 8–512
//   hicolor: 32x32/apps
// and unthemed icons in a pixmaps folder.
struct Themes
{
    // The Test theme also lists "missing/apps", which has no folder on disk and no Type, so every
    // lookup has to pass over a listed directory that does not exist.
    Themes()
    {
        writeFile(base() + QStringLiteral("/Test/index.theme"),
                  "[Icon Theme]\nName=Test\nInherits=Parent\nDirectories=16x16/apps,48x48/apps,missing/apps\n\n"
                  "[16x16/apps]\nSize=16\nType=Fixed\n\n[48x48/apps]\nSize=48\nType=Threshold\n\n[missing/apps]\nSize=22\n");
        // Parent inherits Test back, a loop: the "inherited theme" and "missing" rows finish only
        // if the lookup stops at a theme it has already visited.
        writeFile(base() + QStringLiteral("/Parent/index.theme"),
                  "[Icon Theme]\nName=Parent\nInherits=Test\nDirectories=scalable/apps\n\n"
                  "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        // hicolor has no Inherits key; it is reached after the named theme's chain, as the
        // "hicolor last" row and the odd-theme loop expect.
        writeFile(base() + QStringLiteral("/hicolor/index.theme"),
                  "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Threshold\n");
        writePng(base() + QStringLiteral("/Test/16x16/apps/clock.png"), 16);
        writePng(base() + QStringLiteral("/Test/48x48/apps/clock.png"), 48);
        writeFile(base() + QStringLiteral("/Parent/scalable/apps/drawn.svg"), svg("blue"));
        writePng(base() + QStringLiteral("/hicolor/32x32/apps/basic.png"), 32);
        // The one unthemed icon, 64 pixels, so decoding it at 26 shows real scaling.
        writePng(pixmaps() + QStringLiteral("/loose.png"), 64);
    }

    // Both folders sit inside the temporary folder, so each test's files are removed when its
    // Themes value is destroyed.
    QString base() const { return folder.filePath(QStringLiteral("icons")); }
    QString pixmaps() const { return folder.filePath(QStringLiteral("pixmaps")); }
    // Each call builds a new lookup with this base as its only theme folder and the pixmaps folder
    // as its only unthemed folder.
    IconThemeLookup lookup(const QString &theme = QStringLiteral("Test")) const
    {
        return IconThemeLookup(theme, {base()}, {pixmaps()});
    }

    // Members are constructed before the constructor body runs, so base() and pixmaps() already
    // have a folder to point into.
    QTemporaryDir folder;
};

} // namespace

class ApplicationIconsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void themeLookup_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("file"); // relative to the base folder; empty: none
        QTest::newRow("exact fixed size") << QStringLiteral("clock") << 16 << QStringLiteral("Test/16x16/apps/clock.png");
        // With the spec's default threshold of 2, a Threshold folder of size 48 matches sizes 46
        // to 50, so 50 still picks the 48 pixel file.
        QTest::newRow("within the threshold") << QStringLiteral("clock") << 50 << QStringLiteral("Test/48x48/apps/clock.png");
        // No folder matches 26, so the nearest size wins: 16 is 10 away and 48 is 22 away.
        QTest::newRow("closest when none matches") << QStringLiteral("clock") << 26 << QStringLiteral("Test/16x16/apps/clock.png");
        // At 40 the distances are 24 to 16 and 8 to 48, so the larger file wins.
        QTest::newRow("closest, larger") << QStringLiteral("clock") << 40 << QStringLiteral("Test/48x48/apps/clock.png");
        // "drawn" exists only in Parent's scalable folder, whose range of 8 to 512 holds 26.
        QTest::newRow("inherited theme") << QStringLiteral("drawn") << 26 << QStringLiteral("Parent/scalable/apps/drawn.svg");
        QTest::newRow("hicolor last") << QStringLiteral("basic") << 26 << QStringLiteral("hicolor/32x32/apps/basic.png");
        // The expected path climbs out of the base folder because unthemed icons live in the
        // sibling pixmaps folder.
        QTest::newRow("unthemed folder") << QStringLiteral("loose") << 26 << QStringLiteral("../pixmaps/loose.png");
        QTest::newRow("name with its extension") << QStringLiteral("loose.png") << 26 << QStringLiteral("../pixmaps/loose.png");
        QTest::newRow("missing") << QStringLiteral("nothing") << 26 << QString();
        // Names with a slash, a "..", or a leading dot are refused even where a file exists at
        // that path: Test/16x16/apps/clock.png is on disk.
        QTest::newRow("a path in the name") << QStringLiteral("16x16/apps/clock") << 26 << QString();
        QTest::newRow("climbing out") << QStringLiteral("../pixmaps/loose") << 26 << QString();
        QTest::newRow("hidden name") << QStringLiteral(".clock") << 26 << QString();
        QTest::newRow("empty") << QString() << 26 << QString();
    }

    void themeLookup()
    {
        QFETCH(QString, icon);
        QFETCH(int, size);
        QFETCH(QString, file);
        Themes themes;
        const std::optional<QString> found = themes.lookup().find(icon, size);
        if (file.isEmpty()) {
            QCOMPARE(found, std::nullopt);
            return;
        }
        QVERIFY(found);
        // Both sides are canonicalised so that the ".." in the expected path, or links in the
        // temporary folder's path, do not affect the comparison.
        QCOMPARE(QFileInfo(*found).canonicalFilePath(), QFileInfo(themes.base() + QLatin1Char('/') + file).canonicalFilePath());
    }

    void absolutePathsAndOddThemes()
    {
        Themes themes;
        const QString loose = themes.pixmaps() + QStringLiteral("/loose.png");
        // An absolute path to an existing file is returned exactly as given, whatever the size
        // asked for.
        QCOMPARE(themes.lookup().find(loose, 26), std::optional(loose));
        QCOMPARE(themes.lookup().find(themes.pixmaps(), 26), std::nullopt); // a folder
        QCOMPARE(themes.lookup().find(loose + QStringLiteral(".gone"), 26), std::nullopt);
        // A theme that is not installed, or a name that is a path, still reaches hicolor.
        for (const QString &theme : {QStringLiteral("Nowhere"), QStringLiteral("../icons/Test"), QString()})
            QVERIFY(themes.lookup(theme).find(QStringLiteral("basic"), 26));
        // "../icons/Test" would lead to the Test theme as a path, but it is not used as one: only
        // hicolor is searched, and hicolor has no clock.
        QCOMPARE(themes.lookup(QStringLiteral("../icons/Test")).find(QStringLiteral("clock"), 26), std::nullopt);
    }

    void decodeFitsAndRefuses()
    {
        Themes themes;
        // Decoding scales to the size asked for: the 64 pixel file comes back at 26 by 26.
        const QImage png = DesktopApplicationIcons::decode(themes.pixmaps() + QStringLiteral("/loose.png"), 26);
        QCOMPARE(png.size(), QSize(26, 26));
        // The drawing is rendered at 52 pixels rather than its own 16, and its centre keeps the
        // fill colour.
        const QImage drawn = DesktopApplicationIcons::decode(themes.base() + QStringLiteral("/Parent/scalable/apps/drawn.svg"), 52);
        QCOMPARE(drawn.size(), QSize(52, 52));
        QCOMPARE(QColor(drawn.pixel(26, 26)), QColor(Qt::blue));

        const QString wide = themes.folder.filePath(QStringLiteral("wide.png"));
        QImage(120, 60, QImage::Format_ARGB32).save(wide);
        // The aspect ratio is kept within the requested square: 120 by 60 fitted to 26 gives 26 by
        // 13.
        QCOMPARE(DesktopApplicationIcons::decode(wide, 26).size(), QSize(26, 13));
        const QString broken = themes.folder.filePath(QStringLiteral("broken.png"));
        // A PNG signature followed by junk gives a null image rather than a partial one.
        writeFile(broken, "\x89PNG not really");
        QVERIFY(DesktopApplicationIcons::decode(broken, 26).isNull());
        const QString huge = themes.folder.filePath(QStringLiteral("huge.svg"));
        // A drawing that declares an enormous size is refused with a null image instead of being
        // rendered.
        writeFile(huge, "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'/>");
        QVERIFY(DesktopApplicationIcons::decode(huge, 26).isNull());
        // A FIFO is never opened: reading it would wait for a writer forever.
        const QString fifo = themes.folder.filePath(QStringLiteral("fifo.png"));
        // The FIFO has no writer, so any open or read of it would block; the one-second limit
        // below shows that neither decode nor find tried to read it.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(DesktopApplicationIcons::decode(fifo, 26).isNull());
        QVERIFY(themes.lookup().find(fifo, 26) == std::nullopt);
        QVERIFY(timer.elapsed() < 1000);
        // Nor is a FIFO that a drawing's picture names.
        const QString drawing = themes.folder.filePath(QStringLiteral("drawing.svg"));
        // The drawing names the FIFO as an embedded picture, so rendering must skip it and still
        // draw the rectangle.
        writeFile(drawing, QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                          "width='16' height='16'><rect width='16' height='16' fill='blue'/>"
                                          "<image width='16' height='16' xlink:href='%1'/></svg>")
                               .arg(fifo)
                               .toUtf8());
        QImage fromDrawing;
        QVERIFY(Tavelin::Testing::returnsWhileFifosWait([&] { fromDrawing = DesktopApplicationIcons::decode(drawing, 26); }, {fifo}));
        // The centre of a 26 pixel image is at 13, 13; blue there shows that the rest of the
        // drawing was rendered.
        QCOMPARE(QColor(fromDrawing.pixel(13, 13)), QColor(Qt::blue));
    }

    void iconOfARunningApplication()
    {
        Themes themes;
        QTemporaryDir data;
        QTemporaryDir proc;
        // The cgroup line names a scope from which the test expects the id org.example.Clock,
        // matching the desktop entry below.
        const QString scope = QStringLiteral("0::/user.slice/app.slice/app-gnome-org.example.Clock-5.scope\n");
        writeFile(proc.filePath(QStringLiteral("100/cgroup")), scope.toUtf8());
        writeFile(data.filePath(QStringLiteral("applications/org.example.Clock.desktop")),
                  "[Desktop Entry]\nName=Clock\nIcon=clock\n");
        // Started from a terminal: no id, but an entry under the executable's name.
        QDir().mkpath(proc.filePath(QStringLiteral("200")));
        // The link target need not exist: only the executable's name is expected to be matched,
        // against drawing-tool.desktop.
        QVERIFY(QFile::link(QStringLiteral("/usr/bin/drawing-tool"), proc.filePath(QStringLiteral("200/exe"))));
        writeFile(data.filePath(QStringLiteral("applications/drawing-tool.desktop")),
                  "[Desktop Entry]\nName=Drawing\nIcon=drawn\n");
        // An entry whose icon exists nowhere, and one with no Icon key.
        writeFile(proc.filePath(QStringLiteral("300/cgroup")),
                  "0::/user.slice/app.slice/app-gnome-org.example.Lost-5.scope\n");
        writeFile(data.filePath(QStringLiteral("applications/org.example.Lost.desktop")),
                  "[Desktop Entry]\nName=Lost\nIcon=vanished\n");
        writeFile(proc.filePath(QStringLiteral("400/cgroup")),
                  "0::/user.slice/app.slice/app-gnome-org.example.Bare-5.scope\n");
        writeFile(data.filePath(QStringLiteral("applications/org.example.Bare.desktop")), "[Desktop Entry]\nName=Bare\n");

        // Every process is read from the fake proc folder, never from the system's own.
        const DesktopProcessApplications running(proc.path());
        const DesktopEntryNames installed({data.path()}, QStringLiteral("C"));
        const DesktopApplicationIcons icons(&running, &installed, QStringLiteral("Test"), proc.path(), {themes.base()},
                                            {themes.pixmaps()});
        // Process 100 leads to Icon=clock, and size 48 picks Test/48x48/apps/clock.png, decoded at
        // 48.
        QCOMPARE(icons.icon(100, 48).size(), QSize(48, 48));
        // Process 200 leads to the scalable "drawn" drawing, rendered at 26.
        QCOMPARE(icons.icon(200, 26).size(), QSize(26, 26));
        // An entry whose icon exists nowhere and an entry with no Icon key both give a null image.
        QVERIFY(icons.icon(300, 26).isNull());
        QVERIFY(icons.icon(400, 26).isNull());
        // A process with no folder, process 0 and size 0 all give a null image.
        QVERIFY(icons.icon(999, 26).isNull());
        QVERIFY(icons.icon(0, 26).isNull());
        QVERIFY(icons.icon(100, 0).isNull());
        QCOMPARE(installed.iconName(QStringLiteral("org.example.Clock")), std::optional(QStringLiteral("clock")));
        QCOMPARE(installed.iconName(QStringLiteral("org.example.Bare")), std::nullopt);
        // An id holding a path is refused rather than leading to the Clock entry it points at.
        QCOMPARE(installed.iconName(QStringLiteral("../applications/org.example.Clock")), std::nullopt);
    }
};

TAVELIN_TEST_GUILESS_MAIN(ApplicationIconsTest)
#include "tst_applicationicons.moc"
