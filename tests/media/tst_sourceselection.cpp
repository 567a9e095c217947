/*
 * Tests the two static functions of SourceSelection through data tables. choose picks between an
 * optional system snapshot and an optional browser record. sourceName turns a snapshot's bundle
 * into a label with an InstalledApplications lookup. The helpers build snapshots and records with
 * fixed fields, and a fake application list answers display names from a hash, so each row varies
 * only the playing state, the title and the bundle.
 */
#include "TestMain.h"
#include "media/SourceSelection.h"
#include "platform/InstalledApplications.h"

#include <QHash>
#include <QTest>

using namespace Tavelin;

namespace {

MediaSnapshot systemSnapshot(const QString &title, bool playing, const std::optional<QString> &bundle)
{
    MediaSnapshot snapshot;
    snapshot.title = title;
    snapshot.playing = playing;
    snapshot.bundle = bundle;
    // Fixed at 180 so that a system pick is told apart from a browser pick, whose duration the
    // test expects to be 0.
    snapshot.duration = 180;
    return snapshot;
}

BrowserMediaRecord browserRecord(bool playing)
{
    BrowserMediaRecord record;
    // Fixed fields; the rows vary only playing.
    record.version = 1;
    record.pid = 77;
    record.updatedAt = 1'800'000'000;
    record.title = QStringLiteral("Browser");
    record.playing = playing;
    return record;
}

class FakeInstalledApplications final : public InstalledApplications
{
public:
    std::optional<QString> displayName(const QString &id) const override
    {
        // An unknown id gives nullopt rather than an empty name, so sourceName falls back to the
        // bundle text itself.
        if (!names.contains(id))
            return std::nullopt;
        return names.value(id);
    }
    QHash<QString, QString> names;
};

} // namespace

class SourceSelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data();
    void choose();
    void sourceName_data();
    void sourceName();
};

void SourceSelectionTest::choose_data()
{
    QTest::addColumn<std::optional<MediaSnapshot>>("system");
    QTest::addColumn<std::optional<BrowserMediaRecord>>("browser");
    QTest::addColumn<QString>("shownTitle"); // empty: nothing shown

    const QString browserId = BrowserMediaRecord::bundleIdentifier();
    // A system player whose bundle belongs to some other application.
    const auto player = [](bool playing) { return std::optional(systemSnapshot(QStringLiteral("Player"), playing, QStringLiteral("org.gnome.Rhythmbox3"))); };
    // A system snapshot carrying the browser's own identifier as its bundle, so the same browser
    // appears both through the system and through its record.
    const auto reportedBrowser = [&](bool playing) { return std::optional(systemSnapshot(QStringLiteral("Reported"), playing, browserId)); };
    const auto record = [](bool playing) { return std::optional(browserRecord(playing)); };
    const std::optional<MediaSnapshot> noSystem;
    const std::optional<BrowserMediaRecord> noBrowser;

    QTest::newRow("playing player beats playing browser") << player(true) << record(true) << QStringLiteral("Player");
    // A missing bundle is not taken for the browser, so a playing player still wins.
    QTest::newRow("player without bundle counts as another app") << std::optional(systemSnapshot(QStringLiteral("Player"), true, std::nullopt)) << record(true) << QStringLiteral("Player");
    // Both sources are the browser: the record wins over the system's copy, so the title is
    // Browser.
    QTest::newRow("browser record beats its own report") << reportedBrowser(true) << record(true) << QStringLiteral("Browser");
    QTest::newRow("playing browser beats paused player") << player(false) << record(true) << QStringLiteral("Browser");
    // When neither source plays, the table expects the system snapshot.
    QTest::newRow("both paused: system") << player(false) << record(false) << QStringLiteral("Player");
    QTest::newRow("browser report without record") << reportedBrowser(true) << noBrowser << QStringLiteral("Reported");
    QTest::newRow("paused browser only") << noSystem << record(false) << QStringLiteral("Browser");
    // With neither source present, choose gives nothing, compared as an empty title.
    QTest::newRow("nothing") << noSystem << noBrowser << QString();
}

void SourceSelectionTest::choose()
{
    QFETCH(std::optional<MediaSnapshot>, system);
    QFETCH(std::optional<BrowserMediaRecord>, browser);
    QFETCH(QString, shownTitle);
    const std::optional<MediaSnapshot> shown = SourceSelection::choose(system, browser);
    QCOMPARE(shown ? shown->title : QString(), shownTitle);
    // When the browser is picked, the result must equal the record's own conversion, with duration
    // 0 and a rate of 1 when playing and 0 when paused.
    if (shown && shownTitle == QLatin1String("Browser")) {
        QCOMPARE(*shown, browser->snapshot());
        QCOMPARE(shown->duration, 0.0);
        QCOMPARE(shown->rate, browser->playing ? 1.0 : 0.0);
    }
}

void SourceSelectionTest::sourceName_data()
{
    QTest::addColumn<std::optional<QString>>("bundle");
    QTest::addColumn<QString>("name");
    QTest::newRow("installed") << std::optional(QStringLiteral("org.gnome.Rhythmbox3")) << QStringLiteral("Rhythmbox");
    // The bundle is not in the fake list, so the label is its last non-empty dot-separated part:
    // "org.example." gives "example".
    QTest::newRow("not installed: last component") << std::optional(QStringLiteral("org.vesperweb.native")) << QStringLiteral("native");
    QTest::newRow("no dots") << std::optional(QStringLiteral("spotify")) << QStringLiteral("spotify");
    QTest::newRow("trailing dot") << std::optional(QStringLiteral("org.example.")) << QStringLiteral("example");
    // Only dots or an empty bundle leave no part, giving the generic Media, while a missing bundle
    // gives System Now Playing.
    QTest::newRow("only dots") << std::optional(QStringLiteral("...")) << QStringLiteral("Media");
    QTest::newRow("empty") << std::optional(QString()) << QStringLiteral("Media");
    QTest::newRow("no bundle") << std::optional<QString>() << QStringLiteral("System Now Playing");
}

void SourceSelectionTest::sourceName()
{
    QFETCH(std::optional<QString>, bundle);
    QFETCH(QString, name);
    FakeInstalledApplications applications;
    // Only the first bundle in the table has a display name in the fake list.
    applications.names.insert(QStringLiteral("org.gnome.Rhythmbox3"), QStringLiteral("Rhythmbox"));
    QCOMPARE(SourceSelection::sourceName(systemSnapshot(QStringLiteral("Song"), true, bundle), &applications), name);
    // A missing snapshot gives the same label as a snapshot without a bundle.
    QCOMPARE(SourceSelection::sourceName(std::nullopt, &applications), QStringLiteral("System Now Playing"));
}

TAVELIN_TEST_GUILESS_MAIN(SourceSelectionTest)
#include "tst_sourceselection.moc"
