/*
 * Tests a screenshot tool in three layers: ShotOptions::parse turns a command line into options,
 * ShotRenderer::render turns those options into an image, and CardState::parse reads a JSON state
 * that can be written into preferences and applied to a Model. Some tests call these in process.
 * Others start the built tavelin-shot binary from TAVELIN_BUILD_DIR through QProcess, then check
 * its exit code (0 on success, 2 on refused input) and the PNG it wrote. Both parsers return an
 * empty optional and fill the error string on bad input, and the refusal tests look for a specific
 * message in that string.
 */
#include "CardState.h"
#include "FakePlatform.h"
#include "ShotOptions.h"
#include "ShotRenderer.h"
#include "TestMain.h"
#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "platform/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin;

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
class TestShot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesEveryOption();
    void rejectsBadArguments_data();
    void rejectsBadArguments();
    void pictureIsTheViewSizeTimesTheScale_data();
    void pictureIsTheViewSizeTimesTheScale();
    void commandLineWritesATransparentPng();
    void cardStateRefusesWrongTypes_data();
    void cardStateRefusesWrongTypes();
    void cardStateReadsEverySection();
    void cardStateCodexStandsInForTheDatabase();
    void commandLineRendersTheCardFromAState();
};

// Passes every option once after the view name, then reads each one back, so an option the parser
// drops or stores in the wrong field fails here.
void TestShot::parsesEveryOption()
{
    QString error;
    const std::optional<ShotOptions> options = ShotOptions::parse(
        {QStringLiteral("compact-bar"), QStringLiteral("--out"), QStringLiteral("a.png"), QStringLiteral("--theme"),
         QStringLiteral("ember"), QStringLiteral("--light"), QStringLiteral("--style"), QStringLiteral("CD"),
         QStringLiteral("--phase"), QStringLiteral("7.5"), QStringLiteral("--playing"), QStringLiteral("--reduce-motion"),
         QStringLiteral("--reduce-transparency"), QStringLiteral("--tint"), QStringLiteral("0.6"),
         QStringLiteral("--artwork"), QStringLiteral("cover.jpg"), QStringLiteral("--camera-width"), QStringLiteral("200"),
         QStringLiteral("--height"), QStringLiteral("38"), QStringLiteral("--scale"), QStringLiteral("3"),
         QStringLiteral("--size"), QStringLiteral("300x200")},
        &error);
    // On failure the parser's own message is printed, naming the argument it refused.
    QVERIFY2(options, qPrintable(error));
    QCOMPARE(options->view, ShotOptions::View::CompactBar);
    QCOMPARE(options->out, QStringLiteral("a.png"));
    QCOMPARE(options->theme, QStringLiteral("ember"));
    // "--light" is a bare flag that clears dark; it takes no value, so "--style" is read as the
    // next option.
    QVERIFY(!options->dark);
    QCOMPARE(options->style, QStringLiteral("CD"));
    QCOMPARE(options->phase, 7.5);
    QVERIFY(options->playing && options->reduceMotion && options->reduceTransparency);
    QCOMPARE(options->tint, 0.6);
    QCOMPARE(options->artwork, QStringLiteral("cover.jpg"));
    QCOMPARE(options->cameraWidth, 200.0);
    QCOMPARE(options->height, 38.0);
    QCOMPARE(options->scale, 3.0);
    // size is an optional; it is dereferenced here because "--size" was given, and "300x200" reads
    // as width 300 and height 200.
    QCOMPARE(*options->size, QSizeF(300, 200));
}

// Each row carries one defect: no view name, a view name the parser does not know, no "--out", an
// option with no value after it, a non-numeric phase, a zero scale and a negative width.
void TestShot::rejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no view") << QStringList();
    QTest::newRow("unknown view") << QStringList{QStringLiteral("dashboard"), QStringLiteral("--out"), QStringLiteral("a.png")};
    QTest::newRow("no output") << QStringList{QStringLiteral("glass")};
    QTest::newRow("missing value") << QStringList{QStringLiteral("glass"), QStringLiteral("--out")};
    QTest::newRow("not a number") << QStringList{QStringLiteral("glow"), QStringLiteral("--out"), QStringLiteral("a"),
                                                 QStringLiteral("--phase"), QStringLiteral("soon")};
    QTest::newRow("zero scale") << QStringList{QStringLiteral("glow"), QStringLiteral("--out"), QStringLiteral("a"),
                                               QStringLiteral("--scale"), QStringLiteral("0")};
    QTest::newRow("negative size") << QStringList{QStringLiteral("glow"), QStringLiteral("--out"), QStringLiteral("a"),
                                                  QStringLiteral("--size"), QStringLiteral("-4x10")};
}

void TestShot::rejectsBadArguments()
{
    QFETCH(QStringList, arguments);
    QString error;
    // A refusal must both return no options and leave a non-empty message for the user.
    QVERIFY(!ShotOptions::parse(arguments, &error));
    QVERIFY(!error.isEmpty());
}

// The expected pixels are the view's size in points times the scale. glass with no "--scale" gives
// 620 x 410; glow sized 100x40 at scale 2 gives 200 x 80; music-visual at scale 2 gives 360 x 360,
// so 180 points square; the compact bar with camera width 200 and height 38 at scale 2 gives 624 x
// 76, so 312 x 38 points.
void TestShot::pictureIsTheViewSizeTimesTheScale_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("pixels");
    const QString out = QStringLiteral("x.png");
    QTest::newRow("glass") << QStringList{QStringLiteral("glass"), QStringLiteral("--out"), out} << QSize(620, 410);
    QTest::newRow("glow sized") << QStringList{QStringLiteral("glow"), QStringLiteral("--out"), out, QStringLiteral("--size"),
                                               QStringLiteral("100x40"), QStringLiteral("--scale"), QStringLiteral("2")}
                                << QSize(200, 80);
    QTest::newRow("music visual") << QStringList{QStringLiteral("music-visual"), QStringLiteral("--out"), out,
                                                 QStringLiteral("--scale"), QStringLiteral("2")}
                                  << QSize(360, 360);
    QTest::newRow("compact bar") << QStringList{QStringLiteral("compact-bar"), QStringLiteral("--out"), out,
                                                QStringLiteral("--camera-width"), QStringLiteral("200"),
                                                QStringLiteral("--height"), QStringLiteral("38"), QStringLiteral("--scale"),
                                                QStringLiteral("2")}
                                 << QSize(624, 76);
    // A bar of height 0 still parses, but it renders to a null image; the invalid QSize() marks
    // that case.
    QTest::newRow("bar without height") << QStringList{QStringLiteral("compact-bar"), QStringLiteral("--out"), out,
                                                       QStringLiteral("--height"), QStringLiteral("0")}
                                        << QSize();
}

void TestShot::pictureIsTheViewSizeTimesTheScale()
{
    QFETCH(QStringList, arguments);
    QFETCH(QSize, pixels);
    // parse accepts a null error pointer, and every row here must parse.
    const std::optional<ShotOptions> options = ShotOptions::parse(arguments, nullptr);
    QVERIFY(options);
    const QImage image = ShotRenderer::render(*options);
    // A valid size means "compare"; an invalid one means render must return a null image rather
    // than an empty picture of some size.
    if (pixels.isValid())
        QCOMPARE(image.size(), pixels);
    else
        QVERIFY(image.isNull());
}

// The artwork path names a file the empty temporary directory does not have, yet the tool must
// still exit with 0 and draw the disc.
void TestShot::commandLineWritesATransparentPng()
{
    QTemporaryDir directory;
    const QString out = directory.filePath(QStringLiteral("cd.png"));
    QProcess shot;
    shot.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelin-shot"),
               {QStringLiteral("music-visual"), QStringLiteral("--style"), QStringLiteral("CD"), QStringLiteral("--artwork"),
                directory.filePath(QStringLiteral("missing.jpg")), QStringLiteral("--scale"), QStringLiteral("2"),
                QStringLiteral("--out"), out});
    // Waits at most 30 s for the tool.
    QVERIFY(shot.waitForFinished(30000));
    QCOMPARE(shot.exitCode(), 0);
    const QImage image(out);
    QCOMPARE(image.size(), QSize(360, 360));
    // The corner pixel must be fully transparent and a point in the upper middle (180, 60 of 360 x
    // 360) nearly opaque, so the PNG keeps its alpha channel.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QVERIFY(qAlpha(image.pixel(180, 60)) > 200);

    // "--style" reaches the tool (Qt would otherwise take it): a disc has no tone arm pivot.
    const std::optional<ShotOptions> vinyl =
        ShotOptions::parse({QStringLiteral("music-visual"), QStringLiteral("--out"), out, QStringLiteral("--scale"),
                            QStringLiteral("2")},
                           nullptr);
    // The in-process render has no "--style"; the conversion puts both images in the same pixel
    // format so that only their pixels are compared.
    QVERIFY(image != ShotRenderer::render(*vinyl).convertToFormat(image.format()));

    // program() reuses the path from the first run; an unknown option must end with exit code 2.
    shot.start(shot.program(), {QStringLiteral("glass"), QStringLiteral("--out"), out, QStringLiteral("--bogus"),
                                QStringLiteral("1")});
    QVERIFY(shot.waitForFinished(30000));
    QCOMPARE(shot.exitCode(), 2);
}

// Each row pairs JSON text with a fragment the error must contain; the messages name the field by
// its path, such as "codex.projects[0].id".
void TestShot::cardStateRefusesWrongTypes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not json") << QByteArray("{") << QStringLiteral("not JSON");
    QTest::newRow("not an object") << QByteArray("[1, 2]") << QStringLiteral("must be a JSON object");
    QTest::newRow("number for a string") << QByteArray(R"({"themeID": 3})") << QStringLiteral("\"themeID\" must be a string");
    QTest::newRow("string for a list") << QByteArray(R"({"enabledModules": "Music"})")
                                       << QStringLiteral("\"enabledModules\" must be a list of strings");
    QTest::newRow("number in a list") << QByteArray(R"({"shelf": ["/a", 2]})")
                                      << QStringLiteral("\"shelf\" must be a list of strings");
    QTest::newRow("string for a boolean") << QByteArray(R"({"ambientMotion": "yes"})")
                                          << QStringLiteral("\"ambientMotion\" must be true or false");
    QTest::newRow("timer of a wrong type") << QByteArray(R"({"timer": {"minutes": "25"}})")
                                           << QStringLiteral("\"timer.minutes\" must be a number");
    // Minutes outside 1 to 1440 are refused; 0 is the case tried.
    QTest::newRow("timer out of range") << QByteArray(R"({"timer": {"minutes": 0}})") << QStringLiteral("1 to 1440 minutes");
    QTest::newRow("media without a title") << QByteArray(R"({"media": {"artist": "A"}})")
                                           << QStringLiteral("\"media.title\" must not be empty");
    QTest::newRow("media list") << QByteArray(R"({"media": []})") << QStringLiteral("\"media\" must be an object");
    // nowhere.png does not exist, so parsing fails instead of leaving the card without artwork.
    QTest::newRow("missing artwork") << QByteArray(R"({"media": {"title": "T", "artwork": "nowhere.png"}})")
                                     << QStringLiteral("cannot read the artwork file");
    QTest::newRow("codex list") << QByteArray(R"({"codex": []})") << QStringLiteral("\"codex\" must be an object");
    QTest::newRow("codex projects not a list") << QByteArray(R"({"codex": {"projects": {}}})")
                                               << QStringLiteral("\"codex.projects\" must be a list of projects");
    QTest::newRow("codex project not an object") << QByteArray(R"({"codex": {"projects": ["a"]}})")
                                                 << QStringLiteral("\"codex.projects[0]\" must be an object");
    QTest::newRow("codex project without a name")
        << QByteArray(R"({"codex": {"projects": [{"id": "a"}]}})")
        << QStringLiteral("\"codex.projects[0].id\" and \"codex.projects[0].name\" are required");
    QTest::newRow("codex title of a wrong type")
        << QByteArray(R"({"codex": {"projects": [{"id": "a", "name": "A", "threadTitle": 3}]}})")
        << QStringLiteral("\"codex.projects[0].threadTitle\" must be a string");
    QTest::newRow("codex error of a wrong type") << QByteArray(R"({"codex": {"error": false}})")
                                                 << QStringLiteral("\"codex.error\" must be a string");
}

void TestShot::cardStateRefusesWrongTypes()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString error;
    // The temporary directory is the base directory; contains() lets the message carry text around
    // the fragment.
    QVERIFY(!CardState::parse(json, QDir::tempPath(), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

// One state with every section filled: plain preferences, the selected page, the timer, the shelf
// and the media.
void TestShot::cardStateReadsEverySection()
{
    QString error;
    // The second argument is the base directory that relative shelf paths are joined to.
    const std::optional<CardState> state = CardState::parse(R"({
        "themeID": "ocean", "theme": "Light", "enabledModules": ["Focus"], "followActivity": false,
        "glassTint": 0.5, "ambientMotion": false, "musicStyle": "CD", "selected": "Shelf",
        "timer": {"minutes": 15, "elapsed": 60, "running": true}, "shelf": ["notes.txt"],
        "media": {"title": "Song", "artist": "Band", "playing": true, "duration": 200, "elapsed": 20}})",
                                                            QStringLiteral("/home/me"), &error);
    QVERIFY2(state, qPrintable(error));
    // Preference fields are kept in a map under their JSON names, not as separate members.
    QCOMPARE(state->preferences.value(QStringLiteral("themeID")).toString(), QStringLiteral("ocean"));
    QCOMPARE(state->preferences.value(QStringLiteral("glassTint")).toDouble(), 0.5);
    QCOMPARE(state->preferences.value(QStringLiteral("ambientMotion")).toBool(), false);
    QCOMPARE(state->selected, QStringLiteral("Shelf"));
    QCOMPARE(state->timer->minutes, 15);
    // The relative "notes.txt" is joined with "/home/me" and turned into a file URL.
    QCOMPARE(state->shelf, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/me/notes.txt"))});
    QCOMPARE(state->media->title, QStringLiteral("Song"));
    // The media duration is read as a floating-point number, 200.0.
    QCOMPARE(state->media->duration, 200.0);
}

// The projects and message of a state are shown through the project list's preview, and
// opening the card reads no database over them.
void TestShot::cardStateCodexStandsInForTheDatabase()
{
    QString error;
    // No path in this state is relative, so the base directory is left empty.
    const std::optional<CardState> state = CardState::parse(R"({"pinnedCodexProjects": ["b"], "codex": {
        "error": "Codex is busy. Please refresh.",
        "projects": [{"id": "a", "name": "Alpha", "path": "/w/a", "threadID": "t1", "threadTitle": "Chat"},
                     {"id": "b", "name": "Beta"}]}})",
                                                            QString(), &error);
    QVERIFY2(state, qPrintable(error));

    // The preferences, pinnedCodexProjects among them, are written before the Model is built on
    // the fake platform's context, so the model starts from them; apply then hands it the rest of
    // the state with a manual clock.
    Testing::FakePlatform platform;
    state->writePreferences(*platform.preferences);
    Model model(platform.context());
    ManualClock clock;
    state->apply(model, clock);
    // Expanding is the point where the project list would otherwise be loaded; the checks below
    // run after it.
    model.setExpanded(true);

    // Project b gives only id and name, so its path is an empty QString and both thread fields are
    // nullopt.
    const QList<CodexProject> expected = {
        {QStringLiteral("a"), QStringLiteral("Alpha"), QStringLiteral("/w/a"), QStringLiteral("t1"), QStringLiteral("Chat")},
        {QStringLiteral("b"), QStringLiteral("Beta"), QString(), std::nullopt, std::nullopt}};
    QCOMPARE(model.codex()->projects(), expected);
    QCOMPARE(model.codex()->error(), QStringLiteral("Codex is busy. Please refresh."));
    QCOMPARE(model.codex()->pinned(), QStringList{QStringLiteral("b")});
    // Nothing is loading after expansion: the state's list and error stand in for a database read.
    QVERIFY(!model.codex()->refreshing());
}

// Writes a state file and has the tool render the whole card on the Focus page, then does the same
// with a state the tool must refuse.
void TestShot::commandLineRendersTheCardFromAState()
{
    QTemporaryDir directory;
    const QString out = directory.filePath(QStringLiteral("card.png"));
    const QString stateFile = directory.filePath(QStringLiteral("state.json"));
    QFile file(stateFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A 50-minute timer, 600 elapsed and running, gives the Focus page something to show.
    file.write(R"({"themeID": "ember", "timer": {"minutes": 50, "elapsed": 600, "running": true}})");
    file.close();

    QProcess shot;
    shot.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelin-shot"),
               {QStringLiteral("card"), QStringLiteral("--page"), QStringLiteral("Focus"), QStringLiteral("--state"),
                stateFile, QStringLiteral("--out"), out});
    QVERIFY(shot.waitForFinished(30000));
    QCOMPARE(shot.exitCode(), 0);
    const QImage card(out);
    // The picture is 700 x 462, larger than the 620 x 410 card, because it includes the panel's
    // margin.
    QCOMPARE(card.size(), QSize(700, 462));
    QCOMPARE(qAlpha(card.pixel(5, 440)), 0); // the panel's margin stays clear
    // The middle of the picture lies on the card, so something is drawn there.
    QVERIFY(qAlpha(card.pixel(350, 200)) > 0);

    // Truncate drops the old, longer content so that only the bad state is left in the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"timer": {"running": "yes"}})");
    file.close();
    // Same program and arguments as before; only the file's content differs.
    shot.start(shot.program(), shot.arguments());
    QVERIFY(shot.waitForFinished(30000));
    QCOMPARE(shot.exitCode(), 2);
    // The refusal reason goes to standard error and names the field by its path.
    QVERIFY(shot.readAllStandardError().contains("\"timer.running\" must be true or false"));
}

TAVELIN_TEST_MAIN(TestShot)
#include "tst_shot.moc"
