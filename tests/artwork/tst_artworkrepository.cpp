/*
 * Tests the artwork repository against a fake clock and a fake network that answers each request
 * by matching its URL against rules set per test. Each test registers those answers on the
 * fetcher, builds a repository over a temporary cache folder and runs lookups by advancing the
 * clock until their continuations fire. Cache hits are told from misses by counting search
 * requests, since image downloads are not counted. Memory caching is checked by repeating a lookup
 * on one repository, and disk caching by repeating it on a second repository over the same folder.
 * Because the repository reads the fake clock, expiries, request pacing and cancellation can be
 * checked to the second.
 */
#include "ArtworkFakeFetcher.h"
#include "ArtworkTestImages.h"
#include "FakeClock.h"
#include "TestMain.h"
#include "artwork/ArtworkCacheEntry.h"
#include "artwork/ArtworkRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace Tavelin;
using namespace Tavelin::Testing;
using Error = ArtworkFetchResult::Error;

namespace {

// Shared by brainzHit, the expected album link and the expected cover path, so all three agree on
// one release.
const QString releaseId = QStringLiteral("11111111-1111-1111-1111-111111111111");

// Unwraps the optional from ArtworkTrack::make without checking it; every caller passes a title,
// and the artist may be empty, as in searchAddresses.
ArtworkTrack track(const QString &title, const QString &artist = QStringLiteral("The Lanterns"))
{
    return *ArtworkTrack::make(title, artist);
}

ArtworkFetchResult body(const QByteArray &bytes)
{
    return {bytes, Error::None, QNetworkReply::NoError};
}

// A transport failure; in lifetimes an empty column is turned into this, which is how "down" rows
// differ from rows that answer with nothing.
ArtworkFetchResult networkDown()
{
    return ArtworkFetchResult::failure(Error::Transport, QNetworkReply::HostNotFoundError);
}

bool isBrainzSearch(const QUrl &url)
{
    return url.host() == QLatin1String("musicbrainz.org") && url.path() == QLatin1String("/ws/2/recording/");
}

bool isAppleSearch(const QUrl &url)
{
    return url.host() == QLatin1String("itunes.apple.com") && url.path() == QLatin1String("/search");
}

// searches() counts only these two endpoints, so cover downloads never change the count and a rise
// means the cache missed.
bool isSearch(const QUrl &url)
{
    return isBrainzSearch(url) || isAppleSearch(url);
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One recording with a single Official release whose id is releaseId; the repository then asks
// coverartarchive.org for that release's front-500 image.
QByteArray brainzHit(const QString &title, const QString &artist = QStringLiteral("The Lanterns"))
{
    const QJsonObject recording{
        {QStringLiteral("title"), title},
        {QStringLiteral("artist-credit"), QJsonArray{QJsonObject{{QStringLiteral("name"), artist}}}},
        {QStringLiteral("releases"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), releaseId}, {QStringLiteral("status"), QStringLiteral("Official")}}}}};
    return json({{QStringLiteral("recordings"), QJsonArray{recording}}});
}

// Hits are numbered from 1, and so are their artwork hosts (is1-ssl, is2-ssl, …);
// appleAfterMusicBrainz relies on this to fail only the first image.
QByteArray appleHits(const QString &title, int count)
{
    QJsonArray results;
    for (int i = 1; i <= count; ++i) {
        results.append(QJsonObject{
            {QStringLiteral("trackName"), title},
            {QStringLiteral("artistName"), QStringLiteral("The Lanterns")},
            {QStringLiteral("artworkUrl100"), QStringLiteral("https://is%1-ssl.mzstatic.com/image/100x100bb.jpg").arg(i)},
            {QStringLiteral("collectionViewUrl"), QStringLiteral("https://music.apple.com/album/%1").arg(i)}});
    }
    return json({{QStringLiteral("results"), results}});
}

// Covers stay in the memory cache for hours: no spare room behind them.
bool heldAtItsSize(const QByteArray &bytes)
{
    // Allows 16 spare bytes: 20,000 bytes in a capacity of 20,010 pass, while the same bytes in
    // 32,768 fail and log both numbers.
    if (bytes.capacity() <= bytes.size() + 16)
        return true;
    qWarning("%lld bytes held in %lld", qlonglong(bytes.size()), qlonglong(bytes.capacity()));
    return false;
}

// A lookup started now whose answer is kept once it arrives.
struct Pending
{
    // Shared so the continuation set up in start can still write the answer after the Pending is
    // copied out. The outer optional means "answered", the inner one "a match was found".
    std::shared_ptr<std::optional<std::optional<ArtworkMatch>>> result =
        std::make_shared<std::optional<std::optional<ArtworkMatch>>>();
    bool done() const { return result->has_value(); }
    // Only meaningful once done() is true; before that value() has nothing to return.
    std::optional<ArtworkMatch> match() const { return result->value(); }
};

} // namespace

// init runs before each test function, so every test gets its own clock, fetcher and folder and
// none of them share cache state.
class TestArtworkRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void hitIsCachedInMemoryAndOnDisk();
    void appleAfterMusicBrainz();
    void lifetimes_data();
    void lifetimes();
    void pacing();
    void searchAddresses();
    void sameTrackSpelledDifferently();
    void cacheFiles_data();
    void cacheFiles();
    void memoryBound();
    void diskBound();
    void cancellation_data();
    void cancellation();

private:
    // Only starts the lookup; nothing is answered until the clock is moved, as drive and
    // cancellation do.
    Pending start(ArtworkRepository &repository, const ArtworkTrack &track, CancellationToken token = {});
    // Moves the clock until the lookup is answered.
    std::optional<ArtworkMatch> run(ArtworkRepository &repository, const ArtworkTrack &track);
    // Moves the clock in 0.05 s steps until done() holds or 100,000 steps (5,000 simulated
    // seconds) have passed.
    void drive(const std::function<bool()> &done);
    qsizetype searches() const;

    // The same clock drives the fetcher's latency and the repository's pacing and expiries.
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<ArtworkFakeFetcher> m_network;
    std::unique_ptr<QTemporaryDir> m_folder;
    // A path inside the temporary folder that is not created here; hitIsCachedInMemoryAndOnDisk
    // checks that the repository creates it only when it first saves.
    QString m_directory;
};

void TestArtworkRepository::init()
{
    m_clock = std::make_unique<FakeClock>();
    m_network = std::make_shared<ArtworkFakeFetcher>(*m_clock);
    m_folder = std::make_unique<QTemporaryDir>();
    m_directory = m_folder->filePath(QStringLiteral("org.tavelin.app/Artwork"));
}

Pending TestArtworkRepository::start(ArtworkRepository &repository, const ArtworkTrack &track, CancellationToken token)
{
    Pending pending;
    // The lambda captures the shared result rather than the local Pending, so it still has
    // somewhere to write after start returns.
    repository.lookup(track, std::move(token)).then([result = pending.result](const std::optional<ArtworkMatch> &match) {
        *result = match;
    });
    return pending;
}

void TestArtworkRepository::drive(const std::function<bool()> &done)
{
    for (int step = 0; step < 100000 && !done(); ++step) {
        m_clock->advance(0.05);
        // Objects scheduled with deleteLater during the step are deleted here, since no event loop
        // is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

std::optional<ArtworkMatch> TestArtworkRepository::run(ArtworkRepository &repository, const ArtworkTrack &track)
{
    const Pending pending = start(repository, track);
    drive([&] { return pending.done(); });
    // An unanswered lookup comes back as nullopt, like a lookup with no match; only the warning
    // tells the two apart.
    if (!pending.done()) {
        qWarning("lookup never finished");
        return std::nullopt;
    }
    return pending.match();
}

qsizetype TestArtworkRepository::searches() const
{
    return std::count_if(m_network->calls.begin(), m_network->calls.end(), [](const auto &call) { return isSearch(call.url); });
}

void TestArtworkRepository::hitIsCachedInMemoryAndOnDisk()
{
    m_network->answer(isBrainzSearch, body(brainzHit(QStringLiteral("Blue Morning"))));
    m_network->answer([](const QUrl &url) { return url.host() == QLatin1String("coverartarchive.org"); }, body(coverPng()));
    const ArtworkTrack song = track(QStringLiteral("Blue Morning"));

    ArtworkRepository repository(m_directory, m_network, *m_clock);
    QVERIFY(!QDir(m_directory).exists()); // nothing is created before the first save
    const std::optional<ArtworkMatch> match = run(repository, song);
    QVERIFY(match);
    QCOMPARE(match->provider, QStringLiteral("MusicBrainz"));
    QCOMPARE(match->albumURL, QUrl(QStringLiteral("https://musicbrainz.org/release/%1").arg(releaseId)));
    // FF D8 is the JPEG start-of-image marker, whatever format the cover was served in.
    QVERIFY(match->data.startsWith("\xFF\xD8")); // normalised to JPEG
    QVERIFY(heldAtItsSize(match->data));
    // One search and one cover download; iTunes is never asked once MusicBrainz has a hit.
    QCOMPARE(m_network->calls.size(), 2);
    QCOMPARE(m_network->calls.at(1).url.path(), QStringLiteral("/release/%1/front-500").arg(releaseId));

    // The file: the match in Base64 and an expiry 30 days on, in seconds since 2001.
    QFile file(QDir(m_directory).filePath(song.cacheName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    // 2,592,000 s is 30 days (30 × 86,400), counted from the fake clock's current time.
    const double expected = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(m_clock->now()) + 2592000.0;
    QVERIFY(qAbs(stored.value(QLatin1String("expires")).toDouble() - expected) < 1);
    QCOMPARE(stored.value(QLatin1String("match")).toObject().value(QLatin1String("data")).toString(),
             QString::fromLatin1(match->data.toBase64()));

    // Same repository, so the answer comes from memory without a new request.
    QCOMPARE(run(repository, song), match);
    m_clock->advance(2592000 - 10);
    // A new repository starts with an empty memory cache, so a match 10 s before expiry can only
    // come from the file.
    ArtworkRepository restarted(m_directory, m_network, *m_clock);
    const std::optional<ArtworkMatch> readBack = run(restarted, song);
    QCOMPARE(readBack, match);
    QVERIFY(heldAtItsSize(readBack->data));
    QCOMPARE(m_network->calls.size(), 2);

    // Expired: the network is asked again.
    m_clock->advance(20);
    run(restarted, song);
    // One new MusicBrainz search after the first: 10 s past the expiry the file no longer counts.
    QCOMPARE(searches(), 2);
}

void TestArtworkRepository::appleAfterMusicBrainz()
{
    // MusicBrainz has nothing; of three iTunes hits the first image fails, the second works,
    // the third is never fetched.
    m_network->answer(isBrainzSearch, body(json({{QStringLiteral("recordings"), QJsonArray()}})));
    m_network->answer(isAppleSearch, body(appleHits(QStringLiteral("Blue Morning"), 3)));
    // Registered before the catch-all mzstatic.com rule below; the expected host list shows that
    // is1 gets this failure rather than the cover.
    m_network->answer([](const QUrl &url) { return url.host() == QLatin1String("is1-ssl.mzstatic.com"); }, networkDown());
    m_network->answer([](const QUrl &url) { return url.host().endsWith(QLatin1String("mzstatic.com")); }, body(coverPng()));

    ArtworkRepository repository(m_directory, m_network, *m_clock);
    const std::optional<ArtworkMatch> match = run(repository, track(QStringLiteral("Blue Morning")));
    QVERIFY(match);
    QCOMPARE(match->provider, QStringLiteral("Apple Music"));
    QCOMPARE(match->albumURL, QUrl(QStringLiteral("https://music.apple.com/album/2")));
    QStringList hosts;
    for (const auto &call : std::as_const(m_network->calls))
        hosts.append(call.url.host());
    QCOMPARE(hosts, (QStringList{QStringLiteral("musicbrainz.org"), QStringLiteral("itunes.apple.com"),
                                 QStringLiteral("is1-ssl.mzstatic.com"), QStringLiteral("is2-ssl.mzstatic.com")}));
    // The hit names a 100x100bb image, but the fetch asks for 600x600bb.
    QCOMPARE(m_network->calls.at(3).url.path(), QStringLiteral("/image/600x600bb.jpg"));
}

void TestArtworkRepository::lifetimes_data()
{
    QTest::addColumn<QByteArray>("brainz"); // empty: network failure
    QTest::addColumn<QByteArray>("apple");
    QTest::addColumn<bool>("imageWorks");
    QTest::addColumn<double>("lifetime");

    const QByteArray none("{}");
    const QByteArray hit = brainzHit(QStringLiteral("Blue Morning"));
    // Lifetimes: 30 days for a match, one hour when a source answered with nothing or the image
    // would not decode, 180 s when every source failed.
    QTest::newRow("hit") << hit << none << true << 2592000.0;
    QTest::newRow("both answer nothing") << none << none << true << 3600.0;
    QTest::newRow("musicbrainz down, itunes nothing") << QByteArray() << none << true << 3600.0;
    QTest::newRow("musicbrainz nothing, itunes down") << none << QByteArray() << true << 3600.0;
    QTest::newRow("musicbrainz not json, itunes down") << QByteArray("<html>") << QByteArray() << true << 3600.0;
    QTest::newRow("both down") << QByteArray() << QByteArray() << true << 180.0;
    QTest::newRow("images broken, itunes down") << hit << QByteArray() << false << 3600.0;
}

void TestArtworkRepository::lifetimes()
{
    QFETCH(QByteArray, brainz);
    QFETCH(QByteArray, apple);
    QFETCH(bool, imageWorks);
    QFETCH(double, lifetime);

    m_network->answer(isBrainzSearch, brainz.isEmpty() ? networkDown() : body(brainz));
    m_network->answer(isAppleSearch, apple.isEmpty() ? networkDown() : body(apple));
    // A catch-all registered after the search rules; it serves only the image downloads.
    m_network->answer([](const QUrl &) { return true; }, body(imageWorks ? coverPng() : QByteArray("not an image")));

    ArtworkRepository repository(m_directory, m_network, *m_clock);
    const ArtworkTrack song = track(QStringLiteral("Blue Morning"));
    const std::optional<ArtworkMatch> first = run(repository, song);
    const qsizetype searched = searches();
    QVERIFY(searched >= 1);

    // Valid while the time is before the expiry, from memory and from disk.
    m_clock->advance(lifetime - 5);
    QCOMPARE(run(repository, song), first);
    ArtworkRepository restarted(m_directory, m_network, *m_clock);
    QCOMPARE(run(restarted, song), first);
    QCOMPARE(searches(), searched);

    m_clock->advance(10);
    run(repository, song);
    QVERIFY(searches() > searched);
}

// Three lookups at once with nothing found, so each one makes a MusicBrainz search and then an
// iTunes search.
void TestArtworkRepository::pacing()
{
    m_network->answer(isSearch, body("{}"));
    ArtworkRepository repository(m_directory, m_network, *m_clock);
    const double origin = m_clock->uptime();
    QList<Pending> lookups;
    for (const char *title : {"First Song", "Second Song", "Third Song"})
        lookups.append(start(repository, track(QString::fromLatin1(title))));
    drive([&] { return std::all_of(lookups.begin(), lookups.end(), [](const Pending &p) { return p.done(); }); });

    QList<double> brainz;
    QList<double> apple;
    QList<double> all;
    for (const auto &call : std::as_const(m_network->calls)) {
        all.append(call.at - origin);
        (isBrainzSearch(call.url) ? brainz : apple).append(call.at - origin);
    }
    QCOMPARE(brainz.size(), 3);
    QCOMPARE(apple.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(brainz.at(i) - 1.2 * i) < 1e-6, qPrintable(QString::number(brainz.at(i))));
    std::sort(all.begin(), all.end());
    for (qsizetype i = 1; i < all.size(); ++i)
        QVERIFY(all.at(i) - all.at(i - 1) >= 1.2 - 1e-6);
    for (qsizetype i = 1; i < apple.size(); ++i)
        QVERIFY(apple.at(i) - apple.at(i - 1) >= 3.2 - 1e-6);
}

void TestArtworkRepository::searchAddresses()
{
    m_network->answer(isSearch, body("{}"));
    ArtworkRepository repository(m_directory, m_network, *m_clock);
    run(repository, track(QStringLiteral("Say \"Hi\" \\ Bye"), QString()));
    run(repository, track(QStringLiteral("Blue Morning"), QStringLiteral("The Lanterns")));
    // Two searches for each lookup, because "{}" gives no match from either service.
    QCOMPARE(m_network->calls.size(), 4);

    auto items = [&](int i) { return QUrlQuery(m_network->calls.at(i).url).queryItems(QUrl::FullyDecoded); };
    using Items = QList<std::pair<QString, QString>>;
    // Backslashes doubled, then quotes escaped, then the whole quoted.
    const QString quotedTitle = QStringLiteral("recording:\"Say \\\"Hi\\\" \\\\ Bye\"");
    QCOMPARE(items(0), (Items{{QStringLiteral("query"), quotedTitle},
                              {QStringLiteral("fmt"), QStringLiteral("json")},
                              {QStringLiteral("limit"), QStringLiteral("12")}}));
    // With an empty artist the iTunes term keeps the space that would have followed it, and
    // MusicBrainz gets no artist clause.
    QCOMPARE(items(1), (Items{{QStringLiteral("term"), QStringLiteral(" Say \"Hi\" \\ Bye")},
                              {QStringLiteral("media"), QStringLiteral("music")},
                              {QStringLiteral("entity"), QStringLiteral("song")},
                              {QStringLiteral("limit"), QStringLiteral("12")}}));
    QCOMPARE(items(2).first().second, QStringLiteral("recording:\"Blue Morning\" AND artist:\"The Lanterns\""));
    QCOMPARE(items(3).first().second, QStringLiteral("The Lanterns Blue Morning"));
    // The space-separated term must be percent-encoded in the request URL.
    QVERIFY(!m_network->calls.at(1).url.toEncoded().contains(' '));
    QCOMPARE(m_network->calls.at(0).url.scheme(), QStringLiteral("https"));
}

void TestArtworkRepository::sameTrackSpelledDifferently()
{
    m_network->answer(isSearch, body("{}"));
    ArtworkRepository repository(m_directory, m_network, *m_clock);
    run(repository, track(QStringLiteral("Café Olé"), QStringLiteral("The Lanterns")));
    const qsizetype searched = searches();
    // Accents, case and punctuation do not change the cache key: no new search, and still only one
    // file.
    run(repository, track(QStringLiteral("cafe-ole!"), QStringLiteral("THE LANTERNS")));
    QCOMPARE(searches(), searched);
    QCOMPARE(QDir(m_directory).entryList(QDir::Files).size(), 1);
}

void TestArtworkRepository::cacheFiles_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("cached");

    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // 100 s ahead and 1 s behind the fake clock's starting time, in seconds since 2001.
    const double future = reference.secsTo(FakeClock().now()) + 100;
    const double past = reference.secsTo(FakeClock().now()) - 1;
    const QJsonObject match{{QStringLiteral("data"), QStringLiteral("/9j/")},
                            {QStringLiteral("albumURL"), QStringLiteral("https://musicbrainz.org/release/x")},
                            {QStringLiteral("provider"), QStringLiteral("MusicBrainz")}};
    const QString expires = QStringLiteral("expires");

    QTest::newRow("hit") << json({{expires, future}, {QStringLiteral("match"), match}}) << true;
    // true means the file counts as a cache entry, a match or a remembered miss, so no search is
    // made.
    QTest::newRow("miss") << json({{expires, future}}) << true;
    QTest::newRow("null match is a miss") << json({{expires, future}, {QStringLiteral("match"), QJsonValue::Null}}) << true;
    QTest::newRow("expired") << json({{expires, past}}) << false;
    QTest::newRow("no expires") << json({{QStringLiteral("match"), match}}) << false;
    QTest::newRow("expires as text") << json({{expires, QString::number(future)}}) << false;
    QTest::newRow("broken json") << json({{expires, future}}).chopped(1) << false;
    QTest::newRow("match of the wrong shape")
        << json({{expires, future}, {QStringLiteral("match"), QJsonObject{{QStringLiteral("data"), 5}}}}) << false;
    // A file this large is refused even though it is otherwise valid.
    QTest::newRow("4 MB") << json({{expires, future}, {QStringLiteral("pad"), QString(4000000, u'x')}}) << false;
    // 1e308 seconds lies past any date, so the expiry is refused rather than trusted.
    QTest::newRow("expiry no date can hold") << json({{expires, 1e308}}) << false;
    // A cache file is outside input: a link the music page would open must pass the policy.
    for (const char *link : {"javascript://musicbrainz.org/%0Aalert(1)", "http://musicbrainz.org/release/x",
                             "https://musicbrainz.org:8443/release/x"}) {
        QJsonObject unsafe = match;
        unsafe.insert(QStringLiteral("albumURL"), QString::fromUtf8(link));
        QTest::newRow(link) << json({{expires, future}, {QStringLiteral("match"), unsafe}}) << false;
    }
}

void TestArtworkRepository::cacheFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, cached);

    const ArtworkTrack song = track(QStringLiteral("Blue Morning"));
    QVERIFY(QDir().mkpath(m_directory));
    QFile file(QDir(m_directory).filePath(song.cacheName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    // With searches failing, zero searches can only mean the file was used.
    m_network->answer(isSearch, networkDown());
    ArtworkRepository repository(m_directory, m_network, *m_clock);
    run(repository, song);
    QCOMPARE(searches() == 0, cached);
}

void TestArtworkRepository::memoryBound()
{
    // The cache folder cannot be created (a file is in the way), so only memory remembers.
    QFile blocker(m_folder->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path under a regular file, so the cache folder cannot be made and nothing reaches disk.
    const QString directory = blocker.fileName() + QStringLiteral("/Artwork");

    m_network->answer(isSearch, body("{}"));
    ArtworkRepository repository(directory, m_network, *m_clock);
    auto numbered = [](int i) { return track(QStringLiteral("Song number %1").arg(i)); };
    for (int i = 0; i < 200; ++i)
        run(repository, numbered(i));
    qsizetype searched = searches();
    run(repository, numbered(0));
    QCOMPARE(searches(), searched); // 200 entries: all still there

    run(repository, numbered(200)); // the 201st empties the rest
    searched = searches();
    run(repository, numbered(200));
    QCOMPARE(searches(), searched);
    // Entry 1 was dropped when the 201st came in, so it is searched again.
    run(repository, numbered(1));
    QVERIFY(searches() > searched);
}

void TestArtworkRepository::diskBound()
{
    QVERIFY(QDir().mkpath(m_directory));
    // Ten days back, so the stamps stay in the past and sort by the minutes given.
    const QDateTime origin = QDateTime::currentDateTimeUtc().addDays(-10);
    auto make = [&](const QString &name, int minutesOld) {
        QFile file(QDir(m_directory).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.flush(); // or closing would stamp the time of the write
        QVERIFY(file.setFileTime(origin.addSecs(-60 * minutesOld), QFileDevice::FileModificationTime));
    };
    for (int i = 0; i < 200; ++i)
        make(QStringLiteral("%1.json").arg(i, 64, 10, QLatin1Char('0')), 200 - i); // file 0 is the oldest
    // Older than any .json file, yet these must survive: only *.json files count towards the 200.
    make(QStringLiteral("notes.txt"), 1000);
    make(QStringLiteral("older.json.partial"), 1000);

    m_network->answer(isSearch, body("{}"));
    ArtworkRepository repository(m_directory, m_network, *m_clock);
    const ArtworkTrack song = track(QStringLiteral("Blue Morning"));
    run(repository, song);

    const QDir folder(m_directory);
    QVERIFY(!folder.exists(QStringLiteral("%1.json").arg(0, 64, 10, QLatin1Char('0'))));
    QVERIFY(folder.exists(QStringLiteral("%1.json").arg(1, 64, 10, QLatin1Char('0'))));
    QVERIFY(folder.exists(song.cacheName()));
    QVERIFY(folder.exists(QStringLiteral("notes.txt")));
    QVERIFY(folder.exists(QStringLiteral("older.json.partial")));
    // Saving one new entry removed just the oldest .json, leaving 200.
    QCOMPARE(folder.entryList({QStringLiteral("*.json")}, QDir::Files).size(), 200);
}

void TestArtworkRepository::cancellation_data()
{
    QTest::addColumn<double>("cancelAt"); // seconds after the start of the second lookup
    // The second lookup's slot starts at 1.2 s, so at 0.5 s it has not searched yet.
    QTest::newRow("waiting for its slot") << 0.5;
    // Its search started at 1.2 s and with 0.5 s latency is still in flight until 1.7 s.
    QTest::newRow("during the search") << 1.25;
}

void TestArtworkRepository::cancellation()
{
    QFETCH(double, cancelAt);
    m_network->answer(isSearch, body("{}"));
    m_network->latency = 0.5;
    ArtworkRepository repository(m_directory, m_network, *m_clock);
    const ArtworkTrack song = track(QStringLiteral("Blue Morning"));

    // A first lookup takes the 0 s slot, so the second waits until 1.2 s for its own.
    start(repository, track(QStringLiteral("Other Song")));
    CancellationToken token;
    const Pending cancelled = start(repository, song, token);
    m_clock->advance(cancelAt);
    QVERIFY(!cancelled.done());
    token.cancel();
    // The clock is not moved after cancel, so the lookup is answered during the cancel call
    // itself, with no match.
    QVERIFY(cancelled.done());
    QCOMPARE(cancelled.match(), std::nullopt);
    // A cancelled lookup writes no cache file.
    QVERIFY(!QDir(m_directory).exists(song.cacheName()));

    // Nothing was cached: the next lookup of the track searches.
    const qsizetype searched = searches();
    run(repository, song);
    QVERIFY(searches() > searched);
}

TAVELIN_TEST_GUILESS_MAIN(TestArtworkRepository)
#include "tst_artworkrepository.moc"
