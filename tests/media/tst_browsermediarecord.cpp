#include "FakeClock.h"
#include "TestMain.h"
#include "media/BrowserBridge.h"
#include "media/BrowserMediaRecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using Tavelin::BrowserMediaRecord;

namespace {

const QDateTime Now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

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

QJsonObject with(QJsonObject record, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        record.remove(key);
    else
        record.insert(key, value);
    return record;
}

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
};

void BrowserMediaRecordTest::decodeAndValidate_data()
{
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
    row("14.9 s old", with(validRecord(), QStringLiteral("updatedAt"), now - 14.9), true, true);
    row("15.0 s old", with(validRecord(), QStringLiteral("updatedAt"), now - 15.0), true, false);
    row("5 s ahead", with(validRecord(), QStringLiteral("updatedAt"), now + 5.0), true, true);
    row("5.1 s ahead", with(validRecord(), QStringLiteral("updatedAt"), now + 5.1), true, false);
    row("empty title while playing", with(validRecord(), QStringLiteral("title"), QString()), true, false);
    row("empty artist", with(validRecord(), QStringLiteral("artist"), QString()), true, true);
    row("no artwork", with(validRecord(), QStringLiteral("artworkData"), QJsonValue::Undefined), true, true);
    row("null artwork", with(validRecord(), QStringLiteral("artworkData"), QJsonValue::Null), true, true);
    row("no artist", with(validRecord(), QStringLiteral("artist"), QJsonValue::Undefined), false, false);
    row("artwork a number", with(validRecord(), QStringLiteral("artworkData"), 7), false, false);
    row("pid a string", with(validRecord(), QStringLiteral("pid"), QStringLiteral("4242")), false, false);
    row("pid a fraction", with(validRecord(), QStringLiteral("pid"), 42.5), false, false);
    row("pid beyond 32 bits", with(validRecord(), QStringLiteral("pid"), 4294967296.0), false, false);
    row("playing a number", with(validRecord(), QStringLiteral("playing"), 1), false, false);
    row("updatedAt a string", with(validRecord(), QStringLiteral("updatedAt"), QStringLiteral("now")), false, false);
    row("version missing", with(validRecord(), QStringLiteral("version"), QJsonValue::Undefined), false, false);
    row("unknown keys ignored", with(validRecord(), QStringLiteral("tab"), 3), true, true);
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
    if (record)
        QCOMPARE(record->valid(Now, true), valid);
}

void BrowserMediaRecordTest::processMustBeTheBrowser()
{
    const auto record = BrowserMediaRecord::decode(QJsonDocument(validRecord()).toJson());
    QVERIFY(record);
    QVERIFY(!record->valid(Now, false));
}

void BrowserMediaRecordTest::fileSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("2,999,999 bytes") << qint64(2'999'999) << true;
    QTest::newRow("3,000,000 bytes") << qint64(3'000'000) << false;
}

void BrowserMediaRecordTest::fileSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    // A valid record padded with trailing whitespace to the size under test.
    QByteArray json = QJsonDocument(validRecord()).toJson(QJsonDocument::Compact);
    json.append(QByteArray(size - json.size(), ' '));
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("vesperweb.json")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(json) == size);
    file.close();
    QCOMPARE(BrowserMediaRecord::readFile(file.fileName()).has_value(), read);
    QVERIFY(!BrowserMediaRecord::readFile(folder.filePath(QStringLiteral("missing.json"))));
    QVERIFY(!BrowserMediaRecord::readFile(folder.path()));
}

void BrowserMediaRecordTest::fifoOrDeviceIsNoRecord()
{
    // A FIFO would block the open for ever; a device reports size 0 and never ends.
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo.json"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!BrowserMediaRecord::readFile(fifo));
    const QString zero = folder.filePath(QStringLiteral("zero.json"));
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
    Tavelin::BrowserBridge bridge(clock, nullptr, path);
    QSignalSpy reads(&bridge, &Tavelin::BrowserBridge::recordRead);
    // Ten thousand change signals cost one read in flight and one more after it, and return
    // at once: nothing is read on this thread.
    for (int i = 0; i < 10000; ++i)
        bridge.read();
    QVERIFY(bridge.isReading());
    QCOMPARE(reads.count(), 0);
    QTRY_VERIFY(!bridge.isReading());
    QCOMPARE(reads.count(), 2);
}

void BrowserMediaRecordTest::snapshotOfRecord()
{
    auto record = BrowserMediaRecord::decode(QJsonDocument(with(validRecord(), QStringLiteral("updatedAt"), 1'800'000'000.25)).toJson());
    QVERIFY(record);
    Tavelin::MediaSnapshot playing = record->snapshot();
    QCOMPARE(playing.title, QStringLiteral("A Video"));
    QCOMPARE(playing.artist, QStringLiteral("A Channel"));
    QCOMPARE(playing.bundle, std::optional(QStringLiteral("org.vesperweb.native")));
    QCOMPARE(playing.artwork, std::optional(QByteArray("abc")));
    QCOMPARE(playing.duration, 0.0);
    QCOMPARE(playing.elapsed, 0.0);
    QCOMPARE(playing.timestamp.toMSecsSinceEpoch(), qint64(1'800'000'000'250));
    QCOMPARE(playing.rate, 1.0);

    record->playing = false;
    record->artworkData = QStringLiteral("not base64!");
    const Tavelin::MediaSnapshot paused = record->snapshot();
    QCOMPARE(paused.rate, 0.0);
    QCOMPARE(paused.artwork, std::nullopt);
}

TAVELIN_TEST_GUILESS_MAIN(BrowserMediaRecordTest)
#include "tst_browsermediarecord.moc"
