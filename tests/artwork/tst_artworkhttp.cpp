#include "TestMain.h"
#include "artwork/ArtworkHTTP.h"
#include "artwork/ArtworkRepository.h"
#include "ArtworkTestImages.h"
#include "Barriers.h"
#include "FakeClock.h"
#include "HttpsTestServer.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

using namespace Tavelin;
using Tavelin::Testing::FakeClock;
using Tavelin::Testing::HttpsTestAuthority;
using Tavelin::Testing::HttpsTestServer;
using Error = ArtworkFetchResult::Error;

Q_DECLARE_METATYPE(ArtworkFetchResult::Error)

class TestArtworkHTTP : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void allowed_data();
    void allowed();
    void transfers_data();
    void transfers();
    void refusedWithoutTraffic_data();
    void refusedWithoutTraffic();
    void sendsUserAgentAndNoCookies();
    void timeouts_data();
    void timeouts();
    void cancellation();
    void lookupThroughLoopback();

private:
    ArtworkHTTP::Options options(double idle = 7, double total = 12) const;
    // Starts a fetch and keeps its result once it arrives.
    struct Pending
    {
        std::shared_ptr<std::optional<ArtworkFetchResult>> result = std::make_shared<std::optional<ArtworkFetchResult>>();
    };
    Pending start(ArtworkHTTP &http, const QUrl &url, qint64 maxBytes, CancellationToken token = {});
    ArtworkFetchResult fetch(ArtworkHTTP &http, const QUrl &url, qint64 maxBytes);

    HttpsTestAuthority m_authority;
    std::unique_ptr<HttpsTestServer> m_server;
    FakeClock m_clock;
};

void TestArtworkHTTP::initTestCase()
{
    QVERIFY2(m_authority.isValid(), "openssl could not make the test certificates");
    m_server = std::make_unique<HttpsTestServer>(m_authority);
    QVERIFY(m_server->listen());

    const QByteArray ten("0123456789");
    m_server->respond(QStringLiteral("/ok"), {200, QByteArrayLiteral("artwork"), {}, true, -1});
    m_server->respond(QStringLiteral("/empty"), {200, {}, {}, true, -1});
    m_server->respond(QStringLiteral("/ten"), {200, ten, {}, true, -1});
    m_server->respond(QStringLiteral("/ten-undeclared"), {200, ten, {}, false, -1});
    m_server->respond(QStringLiteral("/eleven"), {200, ten + 'x', {}, true, -1});
    m_server->respond(QStringLiteral("/eleven-undeclared"), {200, ten + 'x', {}, false, -1});
    // Declares a large body and never sends it: only a refusal on the header can end this.
    m_server->respond(QStringLiteral("/huge-declared"), {200, QByteArray(1000000, 'x'), {}, true, 0});
    m_server->respond(QStringLiteral("/missing"), {404, QByteArrayLiteral("gone"), {}, true, -1});
    m_server->respond(QStringLiteral("/stall"), {200, QByteArray(100, 'x'), {}, true, 10});

    const QByteArray port = QByteArray::number(m_server->port());
    auto redirect = [](const QByteArray &location) {
        return HttpsTestServer::Response{302, {}, {{"Location", location}}, true, -1};
    };
    m_server->respond(QStringLiteral("/to-http"), redirect("http://localhost:" + port + "/ok"));
    m_server->respond(QStringLiteral("/relative"), redirect("/ok"));
    m_server->respond(QStringLiteral("/off-list"), redirect("https://127.0.0.1:" + port + "/ok"));
    m_server->respond(QStringLiteral("/loop"), redirect("/loop"));
    m_server->respond(QStringLiteral("/cookie"), {200, QByteArrayLiteral("c"), {{"Set-Cookie", "session=1; Path=/"}}, true, -1});
}

ArtworkHTTP::Options TestArtworkHTTP::options(double idle, double total) const
{
    ArtworkHTTP::Options options;
    options.hosts.iTunes = QStringLiteral("localhost");
    options.hosts.port = m_server->port(); // the one port the policy lets through besides 443
    options.idleTimeout = idle;
    options.totalTimeout = total;
    options.extraCertificates = {m_authority.authority()};
    return options;
}

TestArtworkHTTP::Pending TestArtworkHTTP::start(ArtworkHTTP &http, const QUrl &url, qint64 maxBytes, CancellationToken token)
{
    Pending pending;
    http.data(url, maxBytes, std::move(token)).then([result = pending.result](const ArtworkFetchResult &value) { *result = value; });
    return pending;
}

ArtworkFetchResult TestArtworkHTTP::fetch(ArtworkHTTP &http, const QUrl &url, qint64 maxBytes)
{
    const Pending pending = start(http, url, maxBytes);
    if (!QTest::qWaitFor([&] { return pending.result->has_value(); }, 10000))
        return ArtworkFetchResult::failure(Error::Transport, QNetworkReply::UnknownNetworkError);
    return **pending.result;
}

void TestArtworkHTTP::allowed_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("itunes") << QStringLiteral("https://itunes.apple.com/search?term=x") << true;
    QTest::newRow("upper-case host") << QStringLiteral("https://ITUNES.Apple.COM/search") << true;
    QTest::newRow("apple music") << QStringLiteral("https://music.apple.com/album/1") << true;
    QTest::newRow("musicbrainz") << QStringLiteral("https://musicbrainz.org/ws/2/recording/") << true;
    QTest::newRow("cover art archive") << QStringLiteral("https://coverartarchive.org/release/x/front-500") << true;
    QTest::newRow("internet archive") << QStringLiteral("https://archive.org/download/x") << true;
    QTest::newRow("archive subdomain") << QStringLiteral("https://ia800.us.archive.org/x.jpg") << true;
    QTest::newRow("archive lookalike") << QStringLiteral("https://fakearchive.org/x.jpg") << false;
    QTest::newRow("artwork subdomain") << QStringLiteral("https://is1-ssl.mzstatic.com/a.jpg") << true;
    QTest::newRow("bare artwork domain") << QStringLiteral("https://mzstatic.com/a.jpg") << false;
    QTest::newRow("artwork lookalike") << QStringLiteral("https://evilmzstatic.com/a.jpg") << false;
    QTest::newRow("subdomain of itunes") << QStringLiteral("https://x.itunes.apple.com/") << false;
    QTest::newRow("plain http") << QStringLiteral("http://itunes.apple.com/search") << false;
    QTest::newRow("user and password") << QStringLiteral("https://user:secret@musicbrainz.org/") << false;
    QTest::newRow("user only") << QStringLiteral("https://user@musicbrainz.org/") << false;
    QTest::newRow("no host") << QStringLiteral("https:///search") << false;
    QTest::newRow("relative") << QStringLiteral("/search") << false;
    QTest::newRow("other host") << QStringLiteral("https://example.com/") << false;
    QTest::newRow("default port written out") << QStringLiteral("https://musicbrainz.org:443/ws/2/") << true;
    QTest::newRow("another port") << QStringLiteral("https://musicbrainz.org:8443/ws/2/") << false;
    QTest::newRow("javascript on an allowed host") << QStringLiteral("javascript://music.apple.com/%0Aalert(1)") << false;
    QTest::newRow("ftp on an allowed host") << QStringLiteral("ftp://itunes.apple.com/x") << false;
}

void TestArtworkHTTP::allowed()
{
    QFETCH(QString, url);
    QTEST(ArtworkHTTP::allowed(QUrl(url)), "allowed");
}

void TestArtworkHTTP::transfers_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<Error>("error");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("ok") << QStringLiteral("/ok") << qint64(100) << Error::None << QByteArray("artwork");
    QTest::newRow("upper-case host") << QStringLiteral("https://LOCALHOST:%1/ok") << qint64(100) << Error::None << QByteArray("artwork");
    QTest::newRow("empty body") << QStringLiteral("/empty") << qint64(100) << Error::None << QByteArray("");
    QTest::newRow("exactly the limit") << QStringLiteral("/ten") << qint64(10) << Error::None << QByteArray("0123456789");
    QTest::newRow("exactly the limit, undeclared") << QStringLiteral("/ten-undeclared") << qint64(10) << Error::None
                                                   << QByteArray("0123456789");
    QTest::newRow("declared over the limit") << QStringLiteral("/eleven") << qint64(10) << Error::BadServerResponse << QByteArray();
    QTest::newRow("declared far over, body never sent") << QStringLiteral("/huge-declared") << qint64(1000)
                                                        << Error::BadServerResponse << QByteArray();
    QTest::newRow("undeclared over the limit") << QStringLiteral("/eleven-undeclared") << qint64(10)
                                               << Error::DataLengthExceedsMaximum << QByteArray();
    QTest::newRow("status 404") << QStringLiteral("/missing") << qint64(100) << Error::BadServerResponse << QByteArray();
    QTest::newRow("redirect to http upgraded") << QStringLiteral("/to-http") << qint64(100) << Error::None << QByteArray("artwork");
    QTest::newRow("relative redirect") << QStringLiteral("/relative") << qint64(100) << Error::None << QByteArray("artwork");
    QTest::newRow("redirect off the list") << QStringLiteral("/off-list") << qint64(100) << Error::BadServerResponse << QByteArray();
    QTest::newRow("redirect loop") << QStringLiteral("/loop") << qint64(100) << Error::Transport << QByteArray();
}

void TestArtworkHTTP::transfers()
{
    QFETCH(QString, url);
    QFETCH(qint64, maxBytes);
    QFETCH(Error, error);

    ArtworkHTTP http(m_clock, options());
    const QUrl address = url.startsWith(u'/') ? m_server->url(url) : QUrl(url.arg(m_server->port()));
    const qsizetype before = m_server->requests().size();
    const ArtworkFetchResult result = fetch(http, address, maxBytes);
    QCOMPARE(result.error, error);
    if (error == Error::None)
        QTEST(result.body, "body");
    // Nothing off the list is ever contacted: a refused redirect is not followed.
    for (const HttpsTestServer::Request &request : m_server->requests().mid(before))
        QVERIFY(request.headers.value("host").startsWith("localhost"));
}

void TestArtworkHTTP::refusedWithoutTraffic_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("credentials") << QStringLiteral("https://user:secret@localhost:%1/ok");
    QTest::newRow("host off the list") << QStringLiteral("https://127.0.0.1:%1/ok");
    QTest::newRow("plain http") << QStringLiteral("http://localhost:%1/ok");
}

void TestArtworkHTTP::refusedWithoutTraffic()
{
    QFETCH(QString, url);
    ArtworkHTTP http(m_clock, options());
    const qsizetype before = m_server->requests().size();
    const ArtworkFetchResult result = QCoro::waitFor(http.data(QUrl(url.arg(m_server->port())), 100, {}));
    QCOMPARE(result.error, Error::UnsupportedURL);
    // A fetch asked for after the refusal is the first and only request the server sees.
    QVERIFY(fetch(http, m_server->url(QStringLiteral("/ten")), 100).ok());
    QCOMPARE(m_server->requests().size(), before + 1);
    QCOMPARE(m_server->requests().constLast().target, QByteArray("/ten"));
}

void TestArtworkHTTP::sendsUserAgentAndNoCookies()
{
    ArtworkHTTP http(m_clock, options());
    const qsizetype before = m_server->requests().size();
    QVERIFY(fetch(http, m_server->url(QStringLiteral("/cookie")), 100).ok());
    QVERIFY(fetch(http, m_server->url(QStringLiteral("/cookie")), 100).ok());
    const QList<HttpsTestServer::Request> requests = m_server->requests().mid(before);
    QCOMPARE(requests.size(), 2);
    for (const HttpsTestServer::Request &request : requests) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Tavelin/" TAVELIN_VERSION " (Linux music artwork lookup)"));
        QVERIFY(!request.headers.contains("cookie"));
    }
}

void TestArtworkHTTP::timeouts_data()
{
    QTest::addColumn<double>("idle");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("quietFor");
    QTest::addColumn<double>("expiresAfter");

    // The server answers a second after the request went out and stalls after 10 bytes of the
    // body; the clock then moves for quietFor without any data arriving.
    QTest::newRow("silence") << 7.0 << 12.0 << 6.9 << 0.2;
    QTest::newRow("whole transfer") << 100.0 << 12.0 << 10.9 << 0.2;
}

void TestArtworkHTTP::timeouts()
{
    QFETCH(double, idle);
    QFETCH(double, total);
    QFETCH(double, quietFor);
    QFETCH(double, expiresAfter);

    FakeClock clock;
    // Moving the clock before the answer leaves makes its arrival visible: the wait for
    // silence starts again from there.
    m_server->respondWith(QStringLiteral("/late-stall"), [&clock](const HttpsTestServer::Request &) {
        clock.advance(1);
        return HttpsTestServer::Response{200, QByteArray(100, 'x'), {}, true, 10};
    });
    ArtworkHTTP http(clock, options(idle, total));
    const qsizetype before = m_server->requests().size();
    const Pending pending = start(http, m_server->url(QStringLiteral("/late-stall")), 1000);
    QTRY_VERIFY(m_server->requests().size() == before + 1 && clock.untilNextTimer() == std::min(idle, total - 1));
    clock.advance(quietFor);
    QVERIFY(Testing::handlePostedEvents());
    QVERIFY(!pending.result->has_value());
    clock.advance(expiresAfter);
    QTRY_VERIFY(pending.result->has_value());
    QCOMPARE(pending.result->value().error, Error::Transport);
    QCOMPARE(pending.result->value().networkError, QNetworkReply::TimeoutError);
}

void TestArtworkHTTP::cancellation()
{
    ArtworkHTTP http(m_clock, options());
    CancellationToken token;
    const qsizetype before = m_server->requests().size();
    const Pending pending = start(http, m_server->url(QStringLiteral("/stall")), 1000, token);
    QTRY_COMPARE(m_server->requests().size(), before + 1);
    token.cancel();
    QTRY_VERIFY(pending.result->has_value());
    QCOMPARE(pending.result->value().networkError, QNetworkReply::OperationCanceledError);
}

// The whole road of a lookup over real HTTPS: search, parse, image behind a redirect,
// normalisation and the disk cache.
void TestArtworkHTTP::lookupThroughLoopback()
{
    const QString release = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    m_server->respond(QStringLiteral("/ws/2/recording/"),
                      {200,
                       QStringLiteral(R"({"recordings": [{"title": "Blue Morning", "artist-credit": [{"name": "The Lanterns"}],
                                           "releases": [{"id": "%1", "status": "Official"}]}]})")
                           .arg(release)
                           .toUtf8(),
                       {},
                       true,
                       -1});
    const QByteArray port = QByteArray::number(m_server->port());
    m_server->respond(QStringLiteral("/release/%1/front-500").arg(release),
                      {307, {}, {{"Location", "http://localhost:" + port + "/download/cover.png"}}, true, -1});
    m_server->respond(QStringLiteral("/download/cover.png"), {200, Testing::coverPng(), {}, true, -1});

    ArtworkHTTP::Options network = options();
    network.hosts.musicBrainz = QStringLiteral("localhost");
    network.hosts.coverArtArchive = QStringLiteral("localhost");
    network.hosts.port = m_server->port();
    QTemporaryDir folder;
    ArtworkRepository repository(folder.path(), std::make_shared<ArtworkHTTP>(m_clock, network), m_clock);
    repository.setHosts(network.hosts);

    const qsizetype before = m_server->requests().size();
    const ArtworkTrack track = *ArtworkTrack::make(QStringLiteral("Blue Morning"), QStringLiteral("The Lanterns"));
    const std::optional<ArtworkMatch> match = QCoro::waitFor(repository.lookup(track));
    QVERIFY(match);
    QCOMPARE(match->provider, QStringLiteral("MusicBrainz"));
    QCOMPARE(match->albumURL.path(), QStringLiteral("/release/%1").arg(release));
    QCOMPARE(QImage::fromData(match->data, "jpeg").size(), QSize(64, 64));
    QVERIFY(QFile::exists(folder.filePath(track.cacheName())));

    const QList<HttpsTestServer::Request> requests = m_server->requests().mid(before);
    QCOMPARE(requests.size(), 3);
    const QUrlQuery search(QUrl(QString::fromLatin1(requests.at(0).target)).query());
    QCOMPARE(search.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
             QStringLiteral("recording:\"Blue Morning\" AND artist:\"The Lanterns\""));
    QCOMPARE(requests.at(2).target, QByteArray("/download/cover.png"));
}

TAVELIN_TEST_GUILESS_MAIN(TestArtworkHTTP)
#include "tst_artworkhttp.moc"
