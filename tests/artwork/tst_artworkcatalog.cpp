#include "TestMain.h"
#include "artwork/ArtworkCatalog.h"
#include "artwork/ArtworkTrack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Tavelin;

namespace {

const QString uuidA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString uuidB = QStringLiteral("22222222-2222-2222-2222-22222222222B");
const QString uuidC = QStringLiteral("33333333-3333-3333-3333-333333333333");

ArtworkTrack track(const char *title, const char *artist)
{
    return *ArtworkTrack::make(QString::fromUtf8(title), QString::fromUtf8(artist));
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject appleHit(const char *title, const char *artist,
                     const char *artwork = "https://is1-ssl.mzstatic.com/image/thumb/a/100x100bb.jpg",
                     const QJsonValue &collection = QStringLiteral("https://music.apple.com/us/album/1"))
{
    QJsonObject hit{{QStringLiteral("trackName"), QString::fromUtf8(title)},
                    {QStringLiteral("artistName"), QString::fromUtf8(artist)},
                    {QStringLiteral("artworkUrl100"), QString::fromUtf8(artwork)}};
    if (!collection.isUndefined())
        hit.insert(QStringLiteral("collectionViewUrl"), collection);
    return hit;
}

QByteArray appleBody(const QJsonArray &results)
{
    return json({{QStringLiteral("results"), results}});
}

QJsonObject release(const QString &id, const char *status = "Official", const char *type = "Album")
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("status"), QString::fromUtf8(status)},
            {QStringLiteral("release-group"), QJsonObject{{QStringLiteral("primary-type"), QString::fromUtf8(type)}}}};
}

QJsonObject recording(const char *title, const char *artist, const QJsonArray &releases, const char *disambiguation = "")
{
    return {{QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("disambiguation"), QString::fromUtf8(disambiguation)},
            {QStringLiteral("artist-credit"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("credited as")},
                                    {QStringLiteral("artist"), QJsonObject{{QStringLiteral("name"), QString::fromUtf8(artist)}}}}}},
            {QStringLiteral("releases"), releases}};
}

QByteArray brainzBody(const QJsonArray &recordings)
{
    return json({{QStringLiteral("recordings"), recordings}});
}

QStringList imagePaths(const QList<ArtworkCandidate> &candidates)
{
    QStringList paths;
    for (const ArtworkCandidate &candidate : candidates)
        paths.append(candidate.imageURL.path());
    return paths;
}

} // namespace

class TestArtworkCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bodiesOfTheWrongShape_data();
    void bodiesOfTheWrongShape();
    void appleCandidate();
    void appleSkipsUnusableHits_data();
    void appleSkipsUnusableHits();
    void appleImageRewriting_data();
    void appleImageRewriting();
    void oneArtistRule();
    void brainzCandidates();
    void brainzDisambiguation();
    void brainzReleaseIds();
    void brainzCreditedArtist();
    void brainzStableOrder();
};

void TestArtworkCatalog::bodiesOfTheWrongShape_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parses");

    QTest::newRow("not json") << QByteArray("<html>busy</html>") << false;
    QTest::newRow("truncated") << QByteArray(R"({"results": [)") << false;
    QTest::newRow("top-level array") << QByteArray(R"([{"results": []}])") << true;
    QTest::newRow("no list") << QByteArray(R"({"resultCount": 0})") << true;
    QTest::newRow("list of strings") << QByteArray(R"({"results": ["x"], "recordings": ["x"]})") << true;
    QTest::newRow("list not an array") << QByteArray(R"({"results": {}, "recordings": 3})") << true;
}

void TestArtworkCatalog::bodiesOfTheWrongShape()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, parses);
    const ArtworkTrack song = track("Song", "Band");
    for (const auto &candidates : {ArtworkCatalog::appleCandidates(body, song), ArtworkCatalog::brainzCandidates(body, song)}) {
        QCOMPARE(candidates.has_value(), parses);
        if (parses)
            QVERIFY(candidates->isEmpty());
    }
}

void TestArtworkCatalog::appleCandidate()
{
    const auto candidates = ArtworkCatalog::appleCandidates(appleBody({appleHit("Blue Morning", "The Lanterns")}),
                                                            track("Blue Morning", "The Lanterns"));
    QVERIFY(candidates);
    QCOMPARE(candidates->size(), 1);
    const ArtworkCandidate &candidate = candidates->first();
    QCOMPARE(candidate.imageURL, QUrl(QStringLiteral("https://is1-ssl.mzstatic.com/image/thumb/a/600x600bb.jpg")));
    QCOMPARE(candidate.albumURL, QUrl(QStringLiteral("https://music.apple.com/us/album/1")));
    QCOMPARE(candidate.provider, QStringLiteral("Apple Music"));
    QCOMPARE(candidate.score, 1.0);
}

void TestArtworkCatalog::appleSkipsUnusableHits_data()
{
    QTest::addColumn<QJsonObject>("hit");
    QTest::addColumn<bool>("kept");

    const QString store = QStringLiteral("https://itunes.apple.com/us/album/1");
    QJsonObject numberTitle = appleHit("Song", "Band");
    numberTitle.insert(QStringLiteral("trackName"), 7);
    QJsonObject trackViewOnly = appleHit("Song", "Band", "https://a1.mzstatic.com/x/100x100bb.jpg", QJsonValue::Undefined);
    trackViewOnly.insert(QStringLiteral("trackViewUrl"), store);
    QJsonObject collectionNotString = appleHit("Song", "Band", "https://a1.mzstatic.com/x/100x100bb.jpg", 42);
    collectionNotString.insert(QStringLiteral("trackViewUrl"), store);

    QTest::newRow("usable") << appleHit("Song", "Band") << true;
    QTest::newRow("title not a string") << numberTitle << false;
    QTest::newRow("rejected by score") << appleHit("Other Song", "Band") << false;
    QTest::newRow("image off the apple domain") << appleHit("Song", "Band", "https://images.example.com/100x100bb.jpg") << false;
    QTest::newRow("bare apple domain") << appleHit("Song", "Band", "https://mzstatic.com/100x100bb.jpg") << false;
    QTest::newRow("image over http") << appleHit("Song", "Band", "http://a1.mzstatic.com/x/100x100bb.jpg") << false;
    QTest::newRow("image host upper case") << appleHit("Song", "Band", "https://A1.MZSTATIC.COM/x/100x100bb.jpg") << false;
    QTest::newRow("no album link") << appleHit("Song", "Band", "https://a1.mzstatic.com/x/100x100bb.jpg", QJsonValue::Undefined)
                                   << false;
    QTest::newRow("track view fallback") << trackViewOnly << true;
    QTest::newRow("collection not a string") << collectionNotString << true;
    QTest::newRow("album on a subdomain") << appleHit("Song", "Band", "https://a1.mzstatic.com/x/100x100bb.jpg",
                                                      QStringLiteral("https://geo.music.apple.com/album/1"))
                                          << false;
    QTest::newRow("album link relative") << appleHit("Song", "Band", "https://a1.mzstatic.com/x/100x100bb.jpg",
                                                     QStringLiteral("/album/1"))
                                         << false;
    // The album link is opened from the music page: only https on the allowed hosts and port.
    const auto album = [](const char *link) {
        return appleHit("Song", "Band", "https://a1.mzstatic.com/x/100x100bb.jpg", QString::fromUtf8(link));
    };
    QTest::newRow("album javascript: link") << album("javascript://music.apple.com/%0Aalert(1)") << false;
    QTest::newRow("album over http") << album("http://music.apple.com/us/album/1") << false;
    QTest::newRow("album over ftp") << album("ftp://itunes.apple.com/x") << false;
    QTest::newRow("album on another port") << album("https://music.apple.com:8443/us/album/1") << false;
    QTest::newRow("album with credentials") << album("https://user:secret@music.apple.com/us/album/1") << false;
    QTest::newRow("album on the default port written out") << album("https://music.apple.com:443/us/album/1") << true;
    QTest::newRow("image on another port") << appleHit("Song", "Band", "https://a1.mzstatic.com:8443/x/100x100bb.jpg") << false;
}

void TestArtworkCatalog::appleSkipsUnusableHits()
{
    QFETCH(QJsonObject, hit);
    QFETCH(bool, kept);
    const auto candidates = ArtworkCatalog::appleCandidates(appleBody({hit}), track("Song", "Band"));
    QVERIFY(candidates);
    QCOMPARE(candidates->size(), kept ? 1 : 0);
}

void TestArtworkCatalog::appleImageRewriting_data()
{
    QTest::addColumn<QString>("artwork");
    QTest::addColumn<QString>("image");

    const QString base = QStringLiteral("https://is1-ssl.mzstatic.com/image/thumb/Music/v4/ab/");
    QTest::newRow("jpg") << base + QStringLiteral("100x100bb.jpg") << base + QStringLiteral("600x600bb.jpg");
    QTest::newRow("suffixed png") << base + QStringLiteral("100x100bb-60.png") << base + QStringLiteral("600x600bb.png");
    QTest::newRow("other size") << base + QStringLiteral("30x30bb.jpg") << base + QStringLiteral("600x600bb.jpg");
    QTest::newRow("no size ending") << base + QStringLiteral("cover.jpg") << base + QStringLiteral("cover.jpg");
    QTest::newRow("webp untouched") << base + QStringLiteral("100x100bb.webp") << base + QStringLiteral("100x100bb.webp");
}

void TestArtworkCatalog::appleImageRewriting()
{
    QFETCH(QString, artwork);
    QFETCH(QString, image);
    const auto candidates = ArtworkCatalog::appleCandidates(appleBody({appleHit("Song", "Band", artwork.toUtf8().constData())}),
                                                            track("Song", "Band"));
    QCOMPARE(candidates->size(), 1);
    QCOMPARE(candidates->first().imageURL.toString(), image);
}

void TestArtworkCatalog::oneArtistRule()
{
    const ArtworkTrack titleOnly = track("Blue Morning", "");

    // Apple: two artists among accepted hits -> nothing; one artist in two spellings -> both hits.
    QVERIFY(ArtworkCatalog::appleCandidates(appleBody({appleHit("Blue Morning", "The Band"), appleHit("Blue Morning", "Other")}),
                                            titleOnly)
                ->isEmpty());
    QCOMPARE(ArtworkCatalog::appleCandidates(appleBody({appleHit("Blue Morning", "The Band"), appleHit("Blue Morning", "the band")}),
                                             titleOnly)
                 ->size(),
             2);
    // Hits the score rejects do not count as a second artist.
    QCOMPARE(ArtworkCatalog::appleCandidates(appleBody({appleHit("Blue Morning", "The Band"), appleHit("Red Evening", "Other")}),
                                             titleOnly)
                 ->size(),
             1);
    // With an artist on the track the rule does not apply.
    QCOMPARE(ArtworkCatalog::appleCandidates(appleBody({appleHit("Blue Morning", "The Band"), appleHit("Blue Morning", "Other")}),
                                             track("Blue Morning", "The Band"))
                 ->size(),
             1);

    // MusicBrainz, by credited artist.
    QVERIFY(ArtworkCatalog::brainzCandidates(brainzBody({recording("Blue Morning", "A", {release(uuidA)}),
                                                         recording("Blue Morning", "B", {release(uuidB)})}),
                                             titleOnly)
                ->isEmpty());
    QCOMPARE(ArtworkCatalog::brainzCandidates(brainzBody({recording("Blue Morning", "Åse", {release(uuidA)}),
                                                          recording("Blue Morning", "ase", {release(uuidB)})}),
                                              titleOnly)
                 ->size(),
             2);
}

void TestArtworkCatalog::brainzCandidates()
{
    const QByteArray body = brainzBody({recording("Blue Morning", "The Lanterns",
                                                  {release(uuidA, "Promotion", "Single"), release(uuidB, "Official", "Single"),
                                                   release(uuidC, "Official", "Album")})});
    const auto candidates = ArtworkCatalog::brainzCandidates(body, track("Blue Morning", "The Lanterns"));
    QVERIFY(candidates);
    QCOMPARE(candidates->size(), 3);
    // Official album (1.05) before official single (1.03) before the promotion (1.0).
    QCOMPARE(imagePaths(*candidates), (QStringList{QStringLiteral("/release/%1/front-500").arg(uuidC),
                                                    QStringLiteral("/release/%1/front-500").arg(uuidB),
                                                    QStringLiteral("/release/%1/front-500").arg(uuidA)}));
    const ArtworkCandidate &best = candidates->first();
    QCOMPARE(best.imageURL.host(), QStringLiteral("coverartarchive.org"));
    QCOMPARE(best.imageURL.scheme(), QStringLiteral("https"));
    QCOMPARE(best.albumURL, QUrl(QStringLiteral("https://musicbrainz.org/release/%1").arg(uuidC)));
    QCOMPARE(best.provider, QStringLiteral("MusicBrainz"));
    QCOMPARE(best.score, 0.03 + (0.02 + 1.0));
    QCOMPARE(candidates->at(2).score, 1.0);
}

void TestArtworkCatalog::brainzDisambiguation()
{
    const QByteArray body = brainzBody({recording("Song", "Band", {release(uuidA)}, "live, 1999-05-01")});
    QVERIFY(ArtworkCatalog::brainzCandidates(body, track("Song", "Band"))->isEmpty());
    // The recording of a track that itself says "live" is kept (the title's own penalty aside).
    const QByteArray liveBody = brainzBody({recording("Song (Live)", "Band", {release(uuidA)}, "live, 1999-05-01")});
    QCOMPARE(ArtworkCatalog::brainzCandidates(liveBody, track("Song (Live)", "Band"))->size(), 1);
    const QByteArray acoustic = brainzBody({recording("Song", "Band", {release(uuidA)}, "Acoustic Version")});
    QVERIFY(ArtworkCatalog::brainzCandidates(acoustic, track("Song", "Band"))->isEmpty());
    const QByteArray harmless = brainzBody({recording("Song", "Band", {release(uuidA)}, "album version")});
    QCOMPARE(ArtworkCatalog::brainzCandidates(harmless, track("Song", "Band"))->size(), 1);
}

void TestArtworkCatalog::brainzReleaseIds()
{
    const ArtworkTrack song = track("Song", "Band");
    // A release under two recordings yields one candidate, from the first.
    const QByteArray shared = brainzBody({recording("Song", "Band", {release(uuidA, "Official", "Single")}),
                                          recording("Song", "Band", {release(uuidA, "Official", "Album")})});
    const auto once = ArtworkCatalog::brainzCandidates(shared, song);
    QCOMPARE(once->size(), 1);
    QCOMPARE(once->first().score, 0.03 + (0.0 + 1.0));

    // A bootleg listed first blocks its id for later recordings.
    const QByteArray bootleg = brainzBody({recording("Song", "Band", {release(uuidA, "Bootleg")}),
                                           recording("Song", "Band", {release(uuidA, "Official")})});
    QVERIFY(ArtworkCatalog::brainzCandidates(bootleg, song)->isEmpty());

    // Ids that are not UUIDs are skipped without being recorded.
    QJsonObject numericId = release(uuidB);
    numericId.insert(QStringLiteral("id"), 5);
    const QByteArray odd = brainzBody({recording("Song", "Band",
                                                 {release(QStringLiteral("abc"), "Bootleg"), numericId,
                                                  release(QStringLiteral("{%1}").arg(uuidC)), release(uuidB)})});
    const auto kept = ArtworkCatalog::brainzCandidates(odd, song);
    QCOMPARE(imagePaths(*kept), QStringList{QStringLiteral("/release/%1/front-500").arg(uuidB)});
}

void TestArtworkCatalog::brainzCreditedArtist()
{
    // Credits join with single spaces whatever their join phrase; a credit's own name stands
    // in when its artist has none.
    QJsonObject joint = recording("Song", "ignored", {release(uuidA)});
    joint.insert(QStringLiteral("artist-credit"),
                 QJsonArray{QJsonObject{{QStringLiteral("artist"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Simon")}}},
                                        {QStringLiteral("joinphrase"), QStringLiteral(" & ")}},
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("Garfunkel")}}});
    QCOMPARE(ArtworkCatalog::brainzCandidates(brainzBody({joint}), track("Song", "Simon Garfunkel"))->size(), 1);
    QVERIFY(ArtworkCatalog::brainzCandidates(brainzBody({joint}), track("Song", "Paul Anka"))->isEmpty());
}

void TestArtworkCatalog::brainzStableOrder()
{
    const QByteArray body = brainzBody({recording("Song", "Band", {release(uuidB), release(uuidA)}),
                                        recording("Song", "Band", {release(uuidC)})});
    const auto candidates = ArtworkCatalog::brainzCandidates(body, track("Song", "Band"));
    QCOMPARE(imagePaths(*candidates), (QStringList{QStringLiteral("/release/%1/front-500").arg(uuidB),
                                                    QStringLiteral("/release/%1/front-500").arg(uuidA),
                                                    QStringLiteral("/release/%1/front-500").arg(uuidC)}));
}

TAVELIN_TEST_GUILESS_MAIN(TestArtworkCatalog)
#include "tst_artworkcatalog.moc"
