/*
 * Table-driven Qt tests pin down how MediaSnapshot::parse turns one line of JSON into an optional
 * snapshot, and how MediaSnapshot::parseTimestamp reads a strict ISO 8601 time. Each _data slot
 * builds rows of input and expected result, and the matching slot fetches them and compares. The
 * expected snapshots start from the make helper, and each row changes only the fields its input
 * should set. The shared Now value is passed to parse so the results can be checked exactly, and a
 * final case checks that a line of about four megabytes still parses.
 */
#include "TestMain.h"
#include "media/MediaSnapshot.h"

#include <QTest>

using Tavelin::LoopStatus;
using Tavelin::MediaSnapshot;

namespace {

// Passed to every parse call as the current time, so a snapshot whose own timestamp is missing or
// rejected can be compared exactly against one built by make.
const QDateTime Now(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::UTC);

// Builds the expected result for a line that sets only title and artist: every other field keeps
// its default, and the timestamp is Now, as parse gives when the line carries no usable time.
MediaSnapshot make(const QString &title, const QString &artist)
{
    MediaSnapshot snapshot;
    snapshot.title = title;
    snapshot.artist = artist;
    snapshot.timestamp = Now;
    return snapshot;
}

} // namespace

class MediaSnapshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void parseTimestamp_data();
    void parseTimestamp();
    void largeArtworkLineParses();
};

// The expected value is an empty optional where the line must be rejected outright, rather than
// parsed into a snapshot with blank fields.
void MediaSnapshotTest::parse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<MediaSnapshot>>("expected");

    MediaSnapshot basic = make(QStringLiteral("Song"), QStringLiteral("Band"));
    basic.playing = true;
    // The same snapshot comes from a payload envelope and from a bare object, so parse reads
    // fields from "payload" when it is an object and from the top level otherwise.
    QTest::newRow("payload envelope") << QByteArray(R"({"type":"data","diff":false,"payload":{"title":"Song","artist":"Band","playing":true}})")
                                      << std::optional(basic);
    QTest::newRow("bare object") << QByteArray(R"({"title":"Song","artist":"Band","playing":true})") << std::optional(basic);
    QTest::newRow("payload not an object") << QByteArray(R"({"payload":"x","title":"Song","artist":"Band","playing":true})")
                                           << std::optional(basic);
    // An empty payload object yields no snapshot even though the top level has a title, so the
    // envelope is not merged with the outer fields.
    QTest::newRow("empty payload ends playback") << QByteArray(R"({"type":"data","payload":{},"title":"Top"})")
                                                 << std::optional<MediaSnapshot>();
    QTest::newRow("empty title") << QByteArray(R"({"payload":{"title":"","artist":"Band"}})") << std::optional<MediaSnapshot>();
    QTest::newRow("title not a string") << QByteArray(R"({"title":7})") << std::optional<MediaSnapshot>();
    QTest::newRow("no title") << QByteArray(R"({"artist":"Band","playing":true})") << std::optional<MediaSnapshot>();
    QTest::newRow("not JSON") << QByteArray("title: Song") << std::optional<MediaSnapshot>();
    // Six explicit bytes, because the leading zero byte would end a plain C string and leave an
    // empty line.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe{\x01\"", 6) << std::optional<MediaSnapshot>();
    QTest::newRow("array") << QByteArray(R"([{"title":"Song"}])") << std::optional<MediaSnapshot>();
    QTest::newRow("empty line") << QByteArray() << std::optional<MediaSnapshot>();

    // Only an empty title rejects the line; a title of spaces is kept unchanged, not trimmed.
    QTest::newRow("spaces are a title") << QByteArray(R"({"title":"   "})") << std::optional(make(QStringLiteral("   "), QString()));
    // The album fills in for the artist only when the artist key is absent or not a string, as the
    // next two rows show: an empty string artist stays empty.
    QTest::newRow("album stands in for artist") << QByteArray(R"({"title":"Song","album":"Record"})")
                                                << std::optional(make(QStringLiteral("Song"), QStringLiteral("Record")));
    QTest::newRow("empty artist stays empty") << QByteArray(R"({"title":"Song","artist":"","album":"Record"})")
                                              << std::optional(make(QStringLiteral("Song"), QString()));
    QTest::newRow("artist of wrong type") << QByteArray(R"({"title":"Song","artist":5,"album":"Record"})")
                                          << std::optional(make(QStringLiteral("Song"), QStringLiteral("Record")));

    MediaSnapshot parent = make(QStringLiteral("Song"), QString());
    parent.bundle = QStringLiteral("org.example.Browser");
    // When the parent application id is present, it replaces the reporting bundle id; a JSON null
    // counts as absent, so the own id is kept, as in the next row.
    QTest::newRow("parent application wins") << QByteArray(R"({"title":"Song","bundleIdentifier":"org.example.Helper","parentApplicationBundleIdentifier":"org.example.Browser"})")
                                             << std::optional(parent);
    MediaSnapshot own = make(QStringLiteral("Song"), QString());
    own.bundle = QStringLiteral("org.example.Helper");
    QTest::newRow("own bundle") << QByteArray(R"({"title":"Song","bundleIdentifier":"org.example.Helper","parentApplicationBundleIdentifier":null})")
                                << std::optional(own);

    // A string "true" does not count as a boolean, so playing keeps its default instead of failing
    // the whole line.
    QTest::newRow("playing as string") << QByteArray(R"({"title":"Song","playing":"true"})") << std::optional(make(QStringLiteral("Song"), QString()));

    MediaSnapshot stopped = make(QStringLiteral("Song"), QString());
    stopped.rate = 0;
    // A negative rate is clamped to 0, whereas a rate of the wrong type leaves the field at its
    // default.
    QTest::newRow("negative rate") << QByteArray(R"({"title":"Song","playbackRate":-1})") << std::optional(stopped);
    QTest::newRow("rate of wrong type") << QByteArray(R"({"title":"Song","playbackRate":"2"})") << std::optional(make(QStringLiteral("Song"), QString()));

    MediaSnapshot timed = make(QStringLiteral("Song"), QString());
    timed.duration = 200.5;
    timed.elapsed = 12.25;
    timed.rate = 2;
    timed.timestamp = QDateTime(QDate(2026, 2, 28), QTime(9, 30, 5), Qt::UTC);
    // The duration, elapsed time and rate are copied as given, and a valid timestamp replaces Now.
    QTest::newRow("position fields") << QByteArray(R"({"title":"Song","duration":200.5,"elapsedTime":12.25,"playbackRate":2,"timestamp":"2026-02-28T09:30:05Z"})")
                                     << std::optional(timed);
    // A timestamp with a fraction of a second is rejected by parseTimestamp, so the snapshot falls
    // back to Now rather than being rejected.
    QTest::newRow("milliseconds give now") << QByteArray(R"({"title":"Song","timestamp":"2026-02-28T09:30:05.000Z"})")
                                           << std::optional(make(QStringLiteral("Song"), QString()));

    MediaSnapshot art = make(QStringLiteral("Song"), QString());
    art.artwork = QByteArray("abc");
    // The text "YWJj" is the standard base64 for the three bytes "abc".
    QTest::newRow("artwork") << QByteArray(R"({"title":"Song","artworkData":"YWJj"})") << std::optional(art);
    // Artwork is only accepted in strict, padded, standard base64; any deviation drops the artwork
    // but keeps the snapshot.
    QTest::newRow("invalid base64") << QByteArray(R"({"title":"Song","artworkData":"YW*j"})") << std::optional(make(QStringLiteral("Song"), QString()));
    QTest::newRow("unpadded base64") << QByteArray(R"({"title":"Song","artworkData":"YWI"})") << std::optional(make(QStringLiteral("Song"), QString()));
    QTest::newRow("base64 with line break") << QByteArray(R"({"title":"Song","artworkData":"YWJj\nYWJj"})") << std::optional(make(QStringLiteral("Song"), QString()));
    QTest::newRow("url-safe alphabet") << QByteArray(R"({"title":"Song","artworkData":"__8="})") << std::optional(make(QStringLiteral("Song"), QString()));

    MediaSnapshot noSkipping = make(QStringLiteral("Song"), QString());
    noSkipping.canGoNext = false;
    noSkipping.canGoPrevious = false;
    QTest::newRow("player refuses skipping") << QByteArray(R"({"title":"Song","canGoNext":false,"canGoPrevious":false})")
                                             << std::optional(noSkipping);
    // Only a real JSON false turns off a skip flag; 0 or "no" leaves the default.
    QTest::newRow("skip flags of wrong type allow") << QByteArray(R"({"title":"Song","canGoNext":0,"canGoPrevious":"no"})")
                                                    << std::optional(make(QStringLiteral("Song"), QString()));

    MediaSnapshot controls = make(QStringLiteral("Song"), QString());
    controls.canSeek = true;
    controls.trackId = QStringLiteral("/t/1");
    controls.volume = 0.5;
    controls.shuffle = false;
    controls.loopStatus = LoopStatus::Playlist;
    controls.playerId = QStringLiteral("org.mpris.MediaPlayer2.a");
    // The entry fields are in the order id, bundle, title, artist, playing, matching the JSON keys
    // of the entry; the missing artist stays empty.
    controls.players = {{QStringLiteral("org.mpris.MediaPlayer2.a"), QStringLiteral("a"), QStringLiteral("Song"), QString(), true}};
    QTest::newRow("player controls") << QByteArray(R"({"title":"Song","canSeek":true,"trackId":"/t/1","volume":0.5,"shuffle":false,"loopStatus":"Playlist","playerId":"org.mpris.MediaPlayer2.a","players":[{"id":"org.mpris.MediaPlayer2.a","bundleIdentifier":"a","title":"Song","playing":true}]})")
                                     << std::optional(controls);
    MediaSnapshot loud = make(QStringLiteral("Song"), QString());
    loud.volume = 1;
    // Volume is clamped into the range 0 to 1, so 2.5 becomes 1 and the next row's -1 becomes 0.
    QTest::newRow("volume above 1 is 1") << QByteArray(R"({"title":"Song","volume":2.5})") << std::optional(loud);
    MediaSnapshot silent = make(QStringLiteral("Song"), QString());
    silent.volume = 0;
    QTest::newRow("negative volume is 0") << QByteArray(R"({"title":"Song","volume":-1})") << std::optional(silent);
    // Controls of the wrong type, or unknown, are not offered; a player without an id is left out.
    QTest::newRow("controls of wrong type") << QByteArray(R"({"title":"Song","canSeek":"yes","volume":"loud","shuffle":1,"loopStatus":"Sideways","players":{"id":"x"}})")
                                            << std::optional(make(QStringLiteral("Song"), QString()));
    // Each players entry needs a non-empty string id; entries without one, and non-object entries,
    // are dropped.
    QTest::newRow("players without ids") << QByteArray(R"({"title":"Song","players":[{"title":"A"},{"id":""},7]})")
                                         << std::optional(make(QStringLiteral("Song"), QString()));
}

void MediaSnapshotTest::parse()
{
    QFETCH(QByteArray, line);
    QFETCH(std::optional<MediaSnapshot>, expected);
    // This relies on MediaSnapshot having an equality operator, since QCOMPARE on the optional
    // compares every field.
    QCOMPARE(MediaSnapshot::parse(line, Now), expected);
}

void MediaSnapshotTest::parseTimestamp_data()
{
    // An invalid QDateTime in the expected column means parseTimestamp must return an empty
    // optional.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime moment(QDate(2026, 2, 28), QTime(9, 30, 5), Qt::UTC);
    QTest::newRow("zone letter") << QStringLiteral("2026-02-28T09:30:05Z") << moment;
    // An offset is subtracted to reach UTC: eleven o'clock at +01:30 is 09:30:05 UTC, the same
    // instant as the other two rows.
    QTest::newRow("positive offset") << QStringLiteral("2026-02-28T11:00:05+01:30") << moment;
    QTest::newRow("negative offset") << QStringLiteral("2026-02-28T04:30:05-05:00") << moment;
    // Only the exact form date, "T", hh:mm:ss and then "Z" or ±hh:mm is accepted; each row from
    // here to "trailing text" breaks one part of it.
    QTest::newRow("fraction") << QStringLiteral("2026-02-28T09:30:05.5Z") << QDateTime();
    QTest::newRow("no zone") << QStringLiteral("2026-02-28T09:30:05") << QDateTime();
    QTest::newRow("space for T") << QStringLiteral("2026-02-28 09:30:05Z") << QDateTime();
    // Impossible calendar values are rejected rather than rolled over into the next day.
    QTest::newRow("no such day") << QStringLiteral("2026-02-30T09:30:05Z") << QDateTime();
    QTest::newRow("hour 24") << QStringLiteral("2026-02-28T24:00:00Z") << QDateTime();
    QTest::newRow("offset without colon") << QStringLiteral("2026-02-28T09:30:05+0100") << QDateTime();
    QTest::newRow("trailing text") << QStringLiteral("2026-02-28T09:30:05Zjunk") << QDateTime();
    // Offsets past the ±14:00 of real zones are still offsets the format can write: the time
    // is converted exactly, never read as UTC.
    QTest::newRow("offset +15:00") << QStringLiteral("2026-02-28T12:00:00+15:00")
                                   << QDateTime(QDate(2026, 2, 27), QTime(21, 0), Qt::UTC);
    // Subtracting -23:59 adds almost a day: 09:30:05 plus 23:59 gives 09:29:05 on the next day in
    // UTC.
    QTest::newRow("offset -23:59") << QStringLiteral("2026-02-28T09:30:05-23:59")
                                   << QDateTime(QDate(2026, 3, 1), QTime(9, 29, 5), Qt::UTC);
    // Offset fields stay bounded even past real zones: the hour must be under 24 and the minute
    // under 60.
    QTest::newRow("offset hour 24") << QStringLiteral("2026-02-28T09:30:05+24:00") << QDateTime();
    QTest::newRow("offset minute 60") << QStringLiteral("2026-02-28T09:30:05+01:60") << QDateTime();
}

void MediaSnapshotTest::parseTimestamp()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> parsed = MediaSnapshot::parseTimestamp(text);
    // A presence check comes first, so a rejected string is never compared as a time.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
}

void MediaSnapshotTest::largeArtworkLineParses()
{
    // Three million bytes encode to four million base64 characters, so the line is about four
    // megabytes long.
    const QByteArray image(3'000'000, '\x7f');
    const QByteArray line = R"({"payload":{"title":"Song","artworkData":")" + image.toBase64() + R"("}})";
    const std::optional<MediaSnapshot> snapshot = MediaSnapshot::parse(line, Now);
    QVERIFY(snapshot);
    // The decoded artwork must match byte for byte, so nothing is truncated when the line is this
    // long.
    QCOMPARE(snapshot->artwork, std::optional(image));
}

// Starts the test run without a GUI application object, so the tests need no display.
TAVELIN_TEST_GUILESS_MAIN(MediaSnapshotTest)
#include "tst_mediasnapshot.moc"
