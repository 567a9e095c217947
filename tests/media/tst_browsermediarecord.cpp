/*
 * Tests the browser's now-playing record from end to end. It covers decoding and validating the
 * record's JSON, reading it from disk under a size cap without blocking on FIFOs or devices, and
 * turning it into a media snapshot. It also covers BrowserBridge, which watches the file, reads it
 * away from the calling thread, drops the record at its stale age, and falls back to polling or to
 * a D-Bus change signal. BridgeFixture ties a temporary folder, a FakeClock, a fixed
 * pid-to-application map and one bridge together. Each bridge test writes the file through the
 * fixture, advances the fake clock, and uses QTRY to wait until the bridge has settled.
 */
#include "FakeClock.h"
#include "TestMain.h"
#include "media/BrowserBridge.h"
#include "media/BrowserMediaRecord.h"
#include "platform/RunningApplications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using Tavelin::BrowserMediaRecord;

namespace {

// Fixed wall time that every validity check and every fake clock here measures against.
// validRecord's updatedAt is 1.5 s before it, well inside the freshness window that the decode
// rows probe.
const QDateTime Now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// A record that decodes and is valid at Now once its process is confirmed as the browser. Each
// test row changes one key of it through with().
QJsonObject validRecord()
{
    return QJsonObject{{QStringLiteral("version"), 1},
                       {QStringLiteral("pid"), 4242},
                       {QStringLiteral("updatedAt"), double(Now.toSecsSinceEpoch()) - 1.5},
                       {QStringLiteral("title"), QStringLiteral("A Video")},
                       {QStringLiteral("artist"), QStringLiteral("A Channel")},
                       {QStringLiteral("playing"), true},
                       {QStringLiteral("artworkData"), QStringLiteral("YWJj")}};
}

// Returns a changed copy: passing Undefined removes the key, so rows can test missing keys.
// QJsonValue::Null is inserted as a real null, so that is a different case.
QJsonObject with(QJsonObject record, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        record.remove(key);
    else
        record.insert(key, value);
    return record;
}

// Matches validRecord's pid, so an unchanged record belongs to the browser's application id.
constexpr qint32 BrowserPid = 4242;
// Maps to a different application id, so it can stand for a pid that has been reused by another
// program.
constexpr qint32 OtherPid = 7;

class FakeRunningApplications final : public Tavelin::RunningApplications
{
public:
    // Only the two test pids have an application id; every other pid has none. This lets the
    // bridge tell the browser's record from another process's record.
    std::optional<QString> applicationId(qint64 pid) const override
    {
        if (pid == BrowserPid)
            return QStringLiteral("org.vesperweb.native");
        if (pid == OtherPid)
            return QStringLiteral("org.example.Other");
        return std::nullopt;
    }
};

// A bridge on a record file in a temporary folder, driven by a manual clock.
struct BridgeFixture
{
    // Members are built in declaration order: folder before path, and clock, applications and path
    // before the bridge that takes them. The spy therefore counts every recordRead from the
    // bridge's construction onward.
    explicit BridgeFixture(const QString &relativePath = QStringLiteral("vesperweb.json"))
        : path(folder.filePath(relativePath))
        , bridge(clock, &applications, path)
        , reads(&bridge, &Tavelin::BrowserBridge::recordRead)
    {
    }

    // Stamped `age` seconds before the clock's now; written in place, or beside the file and
    // renamed over it as careful writers do.
    bool write(double age, const QString &title = QStringLiteral("A Video"), qint32 pid = BrowserPid,
               bool replace = false) const
    {
        // The stamp is computed from the fake clock's now in milliseconds, so advancing the clock
        // ages the record exactly. For example, age 1.0 at Now gives 1'799'999'999.0, and age -8.0
        // stamps it 8 s in the future.
        QJsonObject record = with(validRecord(), QStringLiteral("updatedAt"),
                                  double(clock.now().toMSecsSinceEpoch()) / 1000.0 - age);
        record = with(with(record, QStringLiteral("title"), title), QStringLiteral("pid"), pid);
        // Parent folders are made on demand, which lets the nested-path row start with no folders
        // at all.
        QDir().mkpath(QFileInfo(path).path());
        // A replacing write goes to path plus .new and is then renamed. The file at path therefore
        // becomes a new inode, which a watch on the old file alone would miss.
        const QString target = replace ? path + QStringLiteral(".new") : path;
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(record).toJson()) < 0)
            return false;
        file.close();
        // POSIX rename replaces an existing target in one step. A failed rename makes write return
        // false, just as a failed open or write does.
        return !replace || ::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    }
    // Returns an empty string when the bridge holds no record, so comparing against a title also
    // fails while the record is missing.
    QString title() const { return bridge.record() ? bridge.record()->title : QString(); }
    // Every read asked for so far has been applied.
    bool settled() const { return !bridge.isReading(); }

    QTemporaryDir folder;
    QString path;
    Tavelin::Testing::FakeClock clock{Now};
    FakeRunningApplications applications;
    // Declared after clock, applications and path, because its constructor takes all three.
    Tavelin::BrowserBridge bridge;
    // Declared last, so it attaches to a bridge that already exists.
    QSignalSpy reads;
};

} // namespace

class BrowserMediaRecordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodeAndValidate_data();
    void decodeAndValidate();
    void processMustBeTheBrowser();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void fifoOrDeviceIsNoRecord();
    void burstOfReadsCoalesces();
    void snapshotOfRecord();
    void changesAreSeenWithoutATimer_data();
    void changesAreSeenWithoutATimer();
    void recordExpiresAtItsStaleAge();
    void changeSignalIsReadAtOnce_data();
    void changeSignalIsReadAtOnce();
    void pollWithoutFileNotifications();
    void anUnchangedFileIsOnlyCheckedForFreshness();
};

void BrowserMediaRecordTest::decodeAndValidate_data()
{
    // Each row gives the raw bytes, whether decode yields a record, and whether that record is
    // valid at Now with its process confirmed as the browser.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("valid");
    const auto row = [](const char *name, const QJsonObject &record, bool decodes, bool valid) {
        QTest::newRow(name) << QJsonDocument(record).toJson() << decodes << valid;
    };
    const double now = double(Now.toSecsSinceEpoch());
    row("valid", validRecord(), true, true);
    row("version 2", with(validRecord(), QStringLiteral("version"), 2), true, false);
    row("pid 0", with(validRecord(), QStringLiteral("pid"), 0), true, false);
    // The stale age is 15 s and the boundary is excluded: 14.9 s old still passes, while exactly
    // 15.0 s fails.
    row("14.9 s old", with(validRecord(), QStringLiteral("updatedAt"), now - 14.9), true, true);
    row("15.0 s old", with(validRecord(), QStringLiteral("updatedAt"), now - 15.0), true, false);
    // Clock skew is allowed one way: a stamp up to 5 s in the future is accepted, and 5.1 s is
    // not.
    row("5 s ahead", with(validRecord(), QStringLiteral("updatedAt"), now + 5.0), true, true);
    row("5.1 s ahead", with(validRecord(), QStringLiteral("updatedAt"), now + 5.1), true, false);
    // A playing record must carry a title, whereas an empty artist is still valid.
    row("empty title while playing", with(validRecord(), QStringLiteral("title"), QString()), true, false);
    row("empty artist", with(validRecord(), QStringLiteral("artist"), QString()), true, true);
    // Artwork is optional: both an absent key and a null value decode to a valid record.
    row("no artwork", with(validRecord(), QStringLiteral("artworkData"), QJsonValue::Undefined), true, true);
    row("null artwork", with(validRecord(), QStringLiteral("artworkData"), QJsonValue::Null), true, true);
    // From here on, wrong types and missing required keys make the decode itself fail rather than
    // only the validity check.
    row("no artist", with(validRecord(), QStringLiteral("artist"), QJsonValue::Undefined), false, false);
    row("artwork a number", with(validRecord(), QStringLiteral("artworkData"), 7), false, false);
    row("pid a string", with(validRecord(), QStringLiteral("pid"), QStringLiteral("4242")), false, false);
    row("pid a fraction", with(validRecord(), QStringLiteral("pid"), 42.5), false, false);
    // 2^32 is a whole number but does not fit a 32-bit pid, so it is refused just like a fraction.
    row("pid beyond 32 bits", with(validRecord(), QStringLiteral("pid"), 4294967296.0), false, false);
    row("playing a number", with(validRecord(), QStringLiteral("playing"), 1), false, false);
    row("updatedAt a string", with(validRecord(), QStringLiteral("updatedAt"), QStringLiteral("now")), false, false);
    row("version missing", with(validRecord(), QStringLiteral("version"), QJsonValue::Undefined), false, false);
    // Keys the decoder doesn't know are ignored rather than rejected.
    row("unknown keys ignored", with(validRecord(), QStringLiteral("tab"), 3), true, true);
    // These rows give raw bytes rather than an object: text that isn't JSON and a top-level array
    // both fail to decode.
    QTest::newRow("not JSON") << QByteArray("version=1") << false << false;
    QTest::newRow("array") << QByteArray("[1]") << false << false;
}

void BrowserMediaRecordTest::decodeAndValidate()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    QFETCH(bool, valid);
    const std::optional<BrowserMediaRecord> record = BrowserMediaRecord::decode(json);
    QCOMPARE(record.has_value(), decodes);
    // Validity is checked only for rows that decode.
    if (record)
        QCOMPARE(record->valid(Now, true), valid);
}

void BrowserMediaRecordTest::processMustBeTheBrowser()
{
    const auto record = BrowserMediaRecord::decode(QJsonDocument(validRecord()).toJson());
    QVERIFY(record);
    // The second argument says whether the pid belongs to the browser. With false, a record that
    // is otherwise valid is rejected.
    QVERIFY(!record->valid(Now, false));
}

void BrowserMediaRecordTest::fileSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    // The cap lies just below 3,000,000 bytes: one byte under is read, and exactly 3,000,000 is
    // refused.
    QTest::newRow("2,999,999 bytes") << qint64(2'999'999) << true;
    QTest::newRow("3,000,000 bytes") << qint64(3'000'000) << false;
}

void BrowserMediaRecordTest::fileSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    // A valid record padded with trailing whitespace to the size under test.
    QByteArray json = QJsonDocument(validRecord()).toJson(QJsonDocument::Compact);
    // Whitespace after a JSON object still parses, so only the file's size decides the outcome.
    json.append(QByteArray(size - json.size(), ' '));
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("vesperweb.json")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(json) == size);
    file.close();
    QCOMPARE(BrowserMediaRecord::readFile(file.fileName()).has_value(), read);
    // A missing file and a folder both read as no record, rather than as an error.
    QVERIFY(!BrowserMediaRecord::readFile(folder.filePath(QStringLiteral("missing.json"))));
    QVERIFY(!BrowserMediaRecord::readFile(folder.path()));
}

void BrowserMediaRecordTest::fifoOrDeviceIsNoRecord()
{
    // A FIFO would block the open for ever; a device reports size 0 and never ends.
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo.json"));
    // mkfifo returns 0 on success. Opening this FIFO for reading with no writer would wait
    // forever.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!BrowserMediaRecord::readFile(fifo));
    const QString zero = folder.filePath(QStringLiteral("zero.json"));
    // A symbolic link to /dev/zero, so the device hides behind a name that looks like a record
    // file.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
    QVERIFY(!BrowserMediaRecord::readFile(zero));
}

void BrowserMediaRecordTest::burstOfReadsCoalesces()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesperweb.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(validRecord()).toJson());
    file.close();
    Tavelin::Testing::FakeClock clock;
    // No running-applications lookup is given, because this test only counts reads and never
    // checks whose record it is.
    Tavelin::BrowserBridge bridge(clock, nullptr, path);
    QSignalSpy reads(&bridge, &Tavelin::BrowserBridge::recordRead);
    // Ten thousand change signals cost one read in flight and one more after it, and return
    // at once: nothing is read on this thread.
    for (int i = 0; i < 10000; ++i)
        bridge.read();
    QVERIFY(bridge.isReading());
    QCOMPARE(reads.count(), 0);
    // QTRY_VERIFY spins the event loop until the background work ends. Exactly two recordRead
    // signals prove the first read ran and the other 9,999 requests merged into one follow-up
    // read.
    QTRY_VERIFY(!bridge.isReading());
    QCOMPARE(reads.count(), 2);
}

void BrowserMediaRecordTest::snapshotOfRecord()
{
    // The quarter second in updatedAt checks that the snapshot's timestamp keeps millisecond
    // precision.
    auto record = BrowserMediaRecord::decode(QJsonDocument(with(validRecord(), QStringLiteral("updatedAt"), 1'800'000'000.25)).toJson());
    QVERIFY(record);
    Tavelin::MediaSnapshot playing = record->snapshot();
    QCOMPARE(playing.title, QStringLiteral("A Video"));
    QCOMPARE(playing.artist, QStringLiteral("A Channel"));
    // snapshot() takes no lookup, so the bundle is always the browser's own application id, not
    // one derived from the pid.
    QCOMPARE(playing.bundle, std::optional(QStringLiteral("org.vesperweb.native")));
    QCOMPARE(playing.artwork, std::optional(QByteArray("abc")));
    // The record carries no duration or position, so both come out as 0. A playing record reports
    // rate 1.
    QCOMPARE(playing.duration, 0.0);
    QCOMPARE(playing.elapsed, 0.0);
    QCOMPARE(playing.timestamp.toMSecsSinceEpoch(), qint64(1'800'000'000'250));
    QCOMPARE(playing.rate, 1.0);

    record->playing = false;
    // Artwork that isn't valid base64 gives no artwork at all, rather than undecodable bytes.
    record->artworkData = QStringLiteral("not base64!");
    const Tavelin::MediaSnapshot paused = record->snapshot();
    QCOMPARE(paused.rate, 0.0);
    QCOMPARE(paused.artwork, std::nullopt);
}

void BrowserMediaRecordTest::changesAreSeenWithoutATimer_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("folder exists") << QStringLiteral("vesperweb.json");
    // The folders don't exist when the bridge starts, so the bridge must notice the file once the
    // folders are made later.
    QTest::newRow("folders made later") << QStringLiteral("Tavelin/MediaSources/vesperweb.json");
}

void BrowserMediaRecordTest::changesAreSeenWithoutATimer()
{
    QFETCH(QString, relativePath);
    BridgeFixture fixture(relativePath);
    fixture.bridge.start();
    // Waits for the first read of the absent file to finish.
    QTRY_VERIFY(fixture.settled());
    // Nothing to read and nothing to expire: no timer runs at all.
    QVERIFY(!fixture.bridge.isPolling());
    // activeTimerCount counts the timers armed on the fake clock, so zero means nothing is
    // scheduled.
    QCOMPARE(fixture.clock.activeTimerCount(), 0);

    QVERIFY(fixture.write(1.0));
    QTRY_COMPARE(fixture.title(), QStringLiteral("A Video"));
    QCOMPARE(fixture.clock.activeTimerCount(), 1); // the record's expiry, nothing else

    // Replaced through a rename, twice: each new file is followed, not the first inode.
    QVERIFY(fixture.write(1.0, QStringLiteral("Second"), BrowserPid, true));
    QTRY_COMPARE(fixture.title(), QStringLiteral("Second"));
    QVERIFY(fixture.write(1.0, QStringLiteral("Third"), BrowserPid, true));
    QTRY_COMPARE(fixture.title(), QStringLiteral("Third"));
    QVERIFY(fixture.write(1.0, QStringLiteral("In place")));
    QTRY_COMPARE(fixture.title(), QStringLiteral("In place"));

    // A record of another application's process (a reused pid) is ignored.
    QVERIFY(fixture.write(1.0, QStringLiteral("Reused"), OtherPid));
    // OtherPid maps to another application id, so the record is dropped even though its stamp is
    // fresh.
    QTRY_VERIFY(!fixture.bridge.record());

    QVERIFY(fixture.write(1.0, QStringLiteral("Back")));
    QTRY_COMPARE(fixture.title(), QStringLiteral("Back"));
    // Removing the file clears the record and the record's expiry timer, bringing the timer count
    // back to zero.
    QVERIFY(QFile::remove(fixture.path));
    QTRY_VERIFY(!fixture.bridge.record());
    QTRY_VERIFY(fixture.settled());
    QCOMPARE(fixture.clock.activeTimerCount(), 0);

    // After stop, writing the file must not reach the bridge in any way.
    fixture.bridge.stop();
    QVERIFY(fixture.write(1.0));
    // A round trip through the event loop after the write: a watch left behind would have read.
    QCoreApplication::processEvents();
    QVERIFY(fixture.settled());
    QVERIFY(!fixture.bridge.record());
}

void BrowserMediaRecordTest::recordExpiresAtItsStaleAge()
{
    BridgeFixture fixture;
    // The record is 1.5 s old at start, so it has 13.5 s left before the 15 s stale age.
    QVERIFY(fixture.write(1.5));
    fixture.bridge.start();
    QTRY_VERIFY(fixture.settled());
    QCOMPARE(fixture.title(), QStringLiteral("A Video"));
    const qsizetype readsBefore = fixture.reads.count();
    fixture.clock.advance(13.499); // 14.999 s old
    QVERIFY(fixture.bridge.record());
    // The record survives without a read, because the bridge judges freshness from the stamp it
    // already holds.
    QCOMPARE(fixture.reads.count(), readsBefore);
    fixture.clock.advance(0.001); // 15 s old: stale, without reading the file again
    QVERIFY(!fixture.bridge.record());
    // The count rises by one even though the file isn't read again: the expiry reports the cleared
    // record through the same recordRead signal.
    QCOMPARE(fixture.reads.count(), readsBefore + 1);
    QVERIFY(fixture.settled());
    QCOMPARE(fixture.clock.activeTimerCount(), 0);

    // Stamped 8 s ahead of this clock: out of reach until it is 5 s ahead, then valid for 20 s.
    QVERIFY(fixture.write(-8.0, QStringLiteral("Ahead")));
    // Waits until the file change shows up in the signal count; the second QTRY then confirms
    // nothing is still pending.
    QTRY_VERIFY(fixture.settled() && fixture.reads.count() > readsBefore + 1);
    QTRY_VERIFY(fixture.settled());
    QVERIFY(!fixture.bridge.record());
    // 8 s ahead minus 3 s of clock is 5 s ahead, the edge that the decode rows accept. At 2.999 s
    // the record is still too far in the future.
    fixture.clock.advance(2.999);
    QVERIFY(!fixture.bridge.record());
    fixture.clock.advance(0.001);
    QCOMPARE(fixture.title(), QStringLiteral("Ahead"));
    // It then stays valid until it is 15 s old. 5 s ahead plus 15 s gives 20 s: at 19.999 s it is
    // kept, and at 20 s it is stale.
    fixture.clock.advance(19.999);
    QCOMPARE(fixture.title(), QStringLiteral("Ahead"));
    fixture.clock.advance(0.001);
    QVERIFY(!fixture.bridge.record());
}

void BrowserMediaRecordTest::changeSignalIsReadAtOnce_data()
{
    // Selects whether the signal's second argument is a string-to-variant map or a string-to-int
    // map; both forms must trigger a read.
    QTest::addColumn<bool>("integerUserInfo");
    QTest::newRow("a{sv}") << false;
    QTest::newRow("a{si}") << true;
}

void BrowserMediaRecordTest::changeSignalIsReadAtOnce()
{
    QFETCH(bool, integerUserInfo);
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs the private session bus of scripts/session.sh");
    // Registers the int map with Qt D-Bus so that it can be marshalled as a{si}.
    qDBusRegisterMetaType<QMap<QString, int>>();
    const auto postSourceChanged = [integerUserInfo](const QString &object) {
        // The signal carries the changed application id first, then its user info.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/tavelin/Notifications"),
                                                         QStringLiteral("org.tavelin.media.source"), QStringLiteral("changed"));
        signal << object;
        if (integerUserInfo)
            signal << QVariant::fromValue(QMap<QString, int>{{QStringLiteral("n"), 1}});
        else
            signal << QVariantMap();
        QDBusConnection::sessionBus().send(signal);
    };
    // Only the bus signal can tell here: the clock stands still and the file is not watched.
    BridgeFixture fixture;
    // With file notifications off and the fake clock never advanced, no poll comes due, so only a
    // bus signal can cause a read.
    fixture.bridge.setFileNotificationsEnabled(false);
    fixture.bridge.start();
    QTRY_VERIFY(fixture.settled());
    const qsizetype readsAtStart = fixture.reads.count();
    QVERIFY(fixture.write(1.0));
    // A notification about another object is not the browser's; the browser's own follows it
    // on the same connection, so it arrives after it.
    postSourceChanged(QStringLiteral("org.example.Other"));
    postSourceChanged(QStringLiteral("org.vesperweb.native"));
    QTRY_COMPARE(fixture.title(), QStringLiteral("A Video"));
    // Exactly one read happened, so the signal about the other application added none.
    QCOMPARE(fixture.reads.count(), readsAtStart + 1);

    QVERIFY(QFile::remove(fixture.path));
    // A signal after the file is removed reads nothing there and clears the record.
    postSourceChanged(QStringLiteral("org.vesperweb.native"));
    QTRY_VERIFY(!fixture.bridge.record());
}

void BrowserMediaRecordTest::pollWithoutFileNotifications()
{
    BridgeFixture fixture;
    fixture.bridge.setFileNotificationsEnabled(false);
    fixture.bridge.start();
    QTRY_VERIFY(fixture.settled());
    // Without file notifications the bridge polls, even before any file exists.
    QVERIFY(fixture.bridge.isPolling());
    QVERIFY(fixture.write(0.5));
    // Advancing 2 s of fake time lets a poll come due, and that poll finds the new file.
    fixture.clock.advance(2.0);
    QTRY_VERIFY(fixture.settled());
    QCOMPARE(fixture.title(), QStringLiteral("A Video"));
    QVERIFY(QFile::remove(fixture.path));
    fixture.clock.advance(2.0);
    QTRY_VERIFY(fixture.settled());
    QVERIFY(!fixture.bridge.record());
    fixture.bridge.stop();
    // stop disarms the poll timer and the record's expiry, leaving no timers.
    QCOMPARE(fixture.clock.activeTimerCount(), 0);
}

void BrowserMediaRecordTest::anUnchangedFileIsOnlyCheckedForFreshness()
{
    BridgeFixture fixture;
    fixture.bridge.setFileNotificationsEnabled(false);
    const auto backdate = [&fixture] {
        // Static, so both calls put back the same modification time, one minute before the test
        // began.
        static const QDateTime minuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60);
        QFile file(fixture.path);
        // Opened for writing because setFileTime acts on an open file.
        return file.open(QIODevice::ReadWrite) && file.setFileTime(minuteAgo, QFileDevice::FileModificationTime);
    };
    const auto poll = [&fixture](double seconds) {
        fixture.clock.advance(seconds);
        QTRY_VERIFY(fixture.settled());
    };
    fixture.bridge.start();
    QTRY_VERIFY(fixture.settled());
    // Written well before it is read: later polls trust its stamp and do not read it again.
    QVERIFY(fixture.write(0.0));
    QVERIFY(backdate());
    // The first poll sees a file it hasn't read before and reads it.
    poll(2.0);
    QCOMPARE(fixture.title(), QStringLiteral("A Video"));
    fixture.clock.advance(12.0);
    // Settled straight after 12 s of polling, so no read was started. The record, now 14 s old, is
    // kept on its stamp alone.
    QVERIFY(fixture.settled());
    QCOMPARE(fixture.title(), QStringLiteral("A Video"));
    fixture.clock.advance(2.0); // 16 s old
    // Expired from the stamp held since the first read, without reading the file again.
    QVERIFY(!fixture.bridge.record());

    // Rewritten to the same size with the same time stamp put back: still a change.
    QVERIFY(fixture.write(0.0, QStringLiteral("B Video")));
    // The titles have the same length, so both the size and the backdated time match the last
    // read; the bridge must still see the change.
    QVERIFY(backdate());
    poll(2.0);
    QCOMPARE(fixture.title(), QStringLiteral("B Video"));
}

TAVELIN_TEST_GUILESS_MAIN(BrowserMediaRecordTest)
#include "tst_browsermediarecord.moc"
