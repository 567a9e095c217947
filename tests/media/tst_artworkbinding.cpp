/*
 * Tests ArtworkBinding against a FakeClock and FakeArtworkLookup, so every delay and every lookup
 * answer happens only when the test advances time. init() gives each test a fresh lookup that
 * knows Alpha, Beta and Gamma, plus a fresh binding on the shared clock. The cases check that
 * artwork a player sends is decoded off the GUI thread and shown. They check that a track without
 * a usable picture is looked up after a short delay, and that quick changes look up only the last
 * track and show only its answer. They also check that tracks that are not songs clear the
 * artwork. The last case drives the same through UniversalMedia, using a browser record file and
 * the online-artwork preference.
 */
#include "FakePlatform.h"
#include "TestMain.h"
#include "media/ArtworkBinding.h"
#include "media/ArtworkLookup.h"
#include "media/UniversalMedia.h"
#include "platform/RunningApplications.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Tavelin;
using Tavelin::Testing::FakeClock;
using Tavelin::Testing::FakePlatform;

namespace {

// A repository stand-in: answers after `latency` seconds of the fake clock, whether or not
// the lookup was cancelled meanwhile (as a lookup already past its last check would).
class FakeArtworkLookup final : public ArtworkLookup
{
public:
    // Holds the clock by reference, so that clock must outlive the lookup.
    explicit FakeArtworkLookup(FakeClock &clock)
        : m_clock(clock)
    {
    }

    // The CancellationToken argument is ignored and an empty token is passed to the sleep. A
    // lookup that has begun therefore always records its title and answers after latency seconds;
    // whether that answer is shown is up to the binding.
    QCoro::Task<std::optional<ArtworkMatch>> lookup(ArtworkTrack track, CancellationToken) override
    {
        // Titles are recorded when a lookup begins, before its wait, so requested counts lookups
        // started, not answers given.
        requested.append(track.title());
        co_await cancellableSleep(m_clock, latency, CancellationToken());
        // A title missing from matches answers nullopt, which is the no-match case.
        if (!matches.contains(track.title()))
            co_return std::nullopt;
        co_return matches.value(track.title());
    }

    QStringList requested;
    QHash<QString, ArtworkMatch> matches;
    // Seconds of fake-clock time before the answer: 0.1 by default, raised to 2 in the late-result
    // test.
    double latency = 0.1;

private:
    FakeClock &m_clock;
};

// Gives each title its own predictable match: data "<title> cover", a MusicBrainz release link
// ending in the title, and provider MusicBrainz. Tests can then tell whose answer is shown.
ArtworkMatch matchFor(const QString &title)
{
    return ArtworkMatch{title.toUtf8() + " cover", QUrl(QStringLiteral("https://musicbrainz.org/release/") + title),
                        QStringLiteral("MusicBrainz")};
}

// Encodes a 4 × 4 red picture as PNG, a small valid image for the path where the player supplies
// the artwork.
QByteArray pngImage()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Returns the VmHWM figure from /proc/self/status in kilobytes, or -1 if the file cannot be opened
// or lacks that line. For example, "VmHWM:   123456 kB" becomes 123456 after dropping the six-byte
// prefix, trimming, and taking the text before the first space.
qint64 peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Builds a playing snapshot with the given title, artist (Band by default) and optional artwork
// bytes; every other field keeps MediaSnapshot's default.
MediaSnapshot track(const QString &title, const QString &artist = QStringLiteral("Band"),
                    const std::optional<QByteArray> &artwork = std::nullopt)
{
    MediaSnapshot snapshot;
    snapshot.title = title;
    snapshot.artist = artist;
    snapshot.playing = true;
    snapshot.artwork = artwork;
    return snapshot;
}

// Answers the same application id for any pid, so the record's pid 99 resolves to an application.
class BrowserOnly final : public RunningApplications
{
public:
    std::optional<QString> applicationId(qint64) const override { return QStringLiteral("org.vesperweb.native"); }
};

} // namespace

class ArtworkBindingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void playerArtworkIsShownAtOnce();
    void undecodableArtworkIsLookedUp();
    void largeCoverIsDecodedOnceOffTheGuiThreadWithinItsBudget();
    void sameTrackDoesNotRestart();
    void quickChangesLookUpOnlyTheLastTrack();
    void noMatchEndsTheSearch();
    void lateResultOfAnOldTrackNeverShows();
    void nonSongClearsTheArtwork();
    void onlineSwitchClearsAndRestarts();

private:
    // Belongs to the test object and is never reset in init(), so its time carries on from one
    // test to the next. Nothing waits unless a test advances it.
    FakeClock m_clock;
    // Shared: the binding gets a copy, and the test keeps one to read requested and to fill
    // matches.
    std::shared_ptr<FakeArtworkLookup> m_lookup;
    std::unique_ptr<ArtworkBinding> m_binding;
};

// QtTest calls init() before each test function. Replacing the lookup and binding here means no
// search or shown picture carries over between tests.
void ArtworkBindingTest::init()
{
    m_lookup = std::make_shared<FakeArtworkLookup>(m_clock);
    for (const QString &title : {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")})
        m_lookup->matches.insert(title, matchFor(title));
    m_binding = std::make_unique<ArtworkBinding>(m_clock, m_lookup);
}

void ArtworkBindingTest::playerArtworkIsShownAtOnce()
{
    // A track without artwork bytes starts a search at once, but its lookup waits on the fake
    // clock.
    m_binding->update(track(QStringLiteral("Alpha")), true);
    QVERIFY(m_binding->finding());
    const QByteArray png = pngImage();
    // The same track now arrives with picture bytes, which take the place of the pending search.
    m_binding->update(track(QStringLiteral("Alpha"), QStringLiteral("Band"), png), true);
    // Decoded off the GUI thread, then shown with its picture.
    QTRY_COMPARE(m_binding->data(), std::optional(png));
    QCOMPARE(m_binding->image().size(), QSize(4, 4));
    QVERIFY(!m_binding->finding());
    // Artwork supplied by the player has no album link or provider; those come only from a lookup.
    QCOMPARE(m_binding->albumURL(), std::nullopt);
    QCOMPARE(m_binding->provider(), std::nullopt);
    // Five seconds is far past the lookup delay, yet the player's picture must stay shown.
    m_clock.advance(5);
    QVERIFY(m_lookup->requested.isEmpty()); // the pending lookup was cancelled in its wait
    QCOMPARE(m_binding->data(), std::optional(png));
}

void ArtworkBindingTest::undecodableArtworkIsLookedUp()
{
    // Bytes that are not an image count as no artwork: once the decode fails the binding searches,
    // and data stays empty.
    m_binding->update(track(QStringLiteral("Alpha"), QStringLiteral("Band"), QByteArray("not an image")), true);
    QTRY_VERIFY(m_binding->finding());
    QCOMPARE(m_binding->data(), std::nullopt);
    // The lookup has not started at 0.6 s. By 0.8 s it has started and, with the default 0.1 s
    // latency, already answered.
    m_clock.advance(0.6);
    QVERIFY(m_lookup->requested.isEmpty());
    m_clock.advance(0.2);
    QCOMPARE(m_lookup->requested, QStringList{QStringLiteral("Alpha")});
    QCOMPARE(m_binding->data(), std::optional(matchFor(QStringLiteral("Alpha")).data));
    QCOMPARE(m_binding->albumURL(), std::optional(matchFor(QStringLiteral("Alpha")).albumURL));
    QCOMPARE(m_binding->provider(), std::optional(QStringLiteral("MusicBrainz")));
    QVERIFY(!m_binding->finding());
}

void ArtworkBindingTest::largeCoverIsDecodedOnceOffTheGuiThreadWithinItsBudget()
{
    // A 5000 × 5000 PNG as a player's file:// art URL brings it: 100 MB of pixels decoded whole.
    QByteArray png;
    {
        // A single gray level keeps the PNG small (checked under 1 MB below), while decoding it
        // whole still needs a large pixel buffer.
        QImage huge(5000, 5000, QImage::Format_Grayscale8);
        huge.fill(200);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(huge.save(&buffer, "PNG"));
    }
    QVERIFY(png.size() < 1'000'000);
    // Resets the peak resident size, so what follows is measured alone.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // If /proc/self/clear_refs cannot be opened or written, the test fails here rather than
    // measuring against an old peak.
    QVERIFY(clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1);
    clearRefs.close();
    // Measured in kilobytes; -1 if the status file could not be read.
    const qint64 before = peakResidentKilobytes();

    m_binding->update(track(QStringLiteral("Alpha"), QStringLiteral("Band"), png), true);
    // Nothing was decoded on this thread: the call returned before the picture was ready.
    QCOMPARE(m_binding->data(), std::nullopt);
    // QTRY_COMPARE keeps running the event loop until the decoded picture has been delivered back.
    QTRY_COMPARE(m_binding->data(), std::optional(png));
    // The 5000-pixel square is shown at 600 × 600, and the centre pixel keeps fill level 200, so
    // the scaled picture still matches its source.
    QCOMPARE(m_binding->image().size(), QSize(600, 600));
    QCOMPARE(qGray(m_binding->image().pixel(300, 300)), 200);
    // Integer division by 1024: for example, a peak 30000 kB above before gives 29 MB, under the
    // 40 MB limit.
    const qint64 grownMb = (peakResidentKilobytes() - before) / 1024;
    QVERIFY2(grownMb < 40, qPrintable(QStringLiteral("peak grew by %1 MB").arg(grownMb)));

    // The same bytes again (every stream line repeats them) are not decoded again.
    const QImage shown = m_binding->image();
    m_binding->update(track(QStringLiteral("Alpha"), QStringLiteral("Band"), png), true);
    // An equal cacheKey means the shown QImage is the very same one, so no second decode replaced
    // it.
    QCOMPARE(m_binding->image().cacheKey(), shown.cacheKey());
}

void ArtworkBindingTest::sameTrackDoesNotRestart()
{
    m_binding->update(track(QStringLiteral("Alpha")), true);
    // At 0.5 s the track is still inside its delay and nothing has been requested.
    m_clock.advance(0.5);
    // Position, play state, case and accents do not make another track.
    MediaSnapshot paused = track(QStringLiteral("ALPHA"), QStringLiteral("Bänd"));
    paused.playing = false;
    paused.elapsed = 42;
    // If this counted as another track, the delay would start again and nothing would be requested
    // 0.2 s later.
    m_binding->update(paused, true);
    m_clock.advance(0.2);
    QCOMPARE(m_lookup->requested.size(), 1);
    m_clock.advance(1);
    // The same track after its answer keeps the shown data, and no second lookup follows even 2 s
    // later.
    m_binding->update(track(QStringLiteral("Alpha")), true);
    QCOMPARE(m_binding->data(), std::optional(matchFor(QStringLiteral("Alpha")).data));
    m_clock.advance(2);
    QCOMPARE(m_lookup->requested.size(), 1);
}

void ArtworkBindingTest::quickChangesLookUpOnlyTheLastTrack()
{
    m_binding->update(track(QStringLiteral("Alpha")), true);
    // Beta arrives 0.3 s into Alpha's delay, before Alpha's lookup has started, so Alpha is never
    // requested.
    m_clock.advance(0.3);
    m_binding->update(track(QStringLiteral("Beta")), true);
    m_clock.advance(3);
    QCOMPARE(m_lookup->requested, QStringList{QStringLiteral("Beta")});
    QCOMPARE(m_binding->data(), std::optional(matchFor(QStringLiteral("Beta")).data));
}

void ArtworkBindingTest::noMatchEndsTheSearch()
{
    // findingChanged must fire exactly twice: once when the search starts and once when the lookup
    // finds nothing.
    QSignalSpy finding(m_binding.get(), &ArtworkBinding::findingChanged);
    m_binding->update(track(QStringLiteral("Unknown Song")), true);
    // One second covers both the delay and the 0.1 s latency.
    m_clock.advance(1);
    QCOMPARE(m_lookup->requested, QStringList{QStringLiteral("Unknown Song")});
    QCOMPARE(m_binding->data(), std::nullopt);
    QVERIFY(!m_binding->finding());
    QCOMPARE(finding.count(), 2);
}

void ArtworkBindingTest::lateResultOfAnOldTrackNeverShows()
{
    // Two seconds of latency keep Alpha's lookup running past Beta's arrival. Because the fake
    // ignores cancellation, Alpha still answers, and the binding must drop that answer.
    m_lookup->latency = 2;
    m_binding->update(track(QStringLiteral("Alpha")), true);
    m_clock.advance(1); // Alpha's lookup is under way
    m_binding->update(track(QStringLiteral("Beta")), true);
    m_clock.advance(1.7); // Alpha answers now, Beta is still looking
    QCOMPARE(m_lookup->requested, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // Nothing is shown even though an answer has come: it belongs to a track that is no longer
    // current.
    QCOMPARE(m_binding->data(), std::nullopt);
    QVERIFY(m_binding->finding());
    // One more second lets Beta's own lookup answer, and only that answer is shown.
    m_clock.advance(1);
    QCOMPARE(m_binding->data(), std::optional(matchFor(QStringLiteral("Beta")).data));
}

void ArtworkBindingTest::nonSongClearsTheArtwork()
{
    m_binding->update(track(QStringLiteral("Alpha")), true);
    m_clock.advance(1);
    QVERIFY(m_binding->data());
    // A track with an empty artist clears the artwork at once and starts no search.
    m_binding->update(track(QStringLiteral("Commercial Break"), QString()), true);
    QCOMPARE(m_binding->data(), std::nullopt);
    QVERIFY(!m_binding->finding());
    // No snapshot at all, meaning nothing is playing, also leaves no artwork.
    m_binding->update(std::nullopt, true);
    QCOMPARE(m_binding->data(), std::nullopt);
    m_clock.advance(1);
    // Only Alpha was ever looked up; neither the non-song nor the empty update started a lookup.
    QCOMPARE(m_lookup->requested.size(), 1);
}

void ArtworkBindingTest::onlineSwitchClearsAndRestarts()
{
    // Test mode points QStandardPaths at separate test locations, so the record file below is
    // written outside the user's own directories.
    QStandardPaths::setTestModeEnabled(true);
    FakePlatform platform;
    BrowserOnly browser;
    PlatformContext context = platform.context();
    // Any pid now resolves to one application id, and the record gives pid 99.
    context.runningApplications = &browser;
    context.resourceDirectory = platform.directory.path(); // no adapter: the browser is the only source
    auto lookup = std::make_shared<FakeArtworkLookup>(platform.clock);
    lookup->matches.insert(QStringLiteral("Gamma"), matchFor(QStringLiteral("Gamma")));

    const QString recordPath = UniversalMedia::browserRecordPath();
    QDir().mkpath(QFileInfo(recordPath).path());
    QFile record(recordPath);
    QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // updatedAt comes from the fake clock's present time, as seconds since the epoch.
    record.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                           {QStringLiteral("pid"), 99},
                                           {QStringLiteral("updatedAt"), double(platform.clock.now().toSecsSinceEpoch())},
                                           {QStringLiteral("title"), QStringLiteral("Gamma")},
                                           {QStringLiteral("artist"), QStringLiteral("Band")},
                                           {QStringLiteral("playing"), true}})
                     .toJson());
    record.close();

    // The lookup is shared with UniversalMedia and knows only Gamma.
    UniversalMedia media(context, lookup);
    QVERIFY(media.onlineArtworkEnabled());
    media.start();
    QTRY_VERIFY(media.findingArtwork()); // once the record is read
    // One second covers the delay and the lookup's latency.
    platform.clock.advance(1);
    QCOMPARE(media.artworkData(), std::optional(matchFor(QStringLiteral("Gamma")).data));

    // Switching online artwork off clears the looked-up picture and its provider at once, ends the
    // search, and stores false in the preferences.
    media.setOnlineArtworkEnabled(false);
    QCOMPARE(media.artworkData(), std::nullopt);
    QCOMPARE(media.artworkProvider(), std::nullopt);
    QVERIFY(!media.findingArtwork());
    QCOMPARE(platform.preferences->boolean(QStringLiteral("onlineArtworkEnabled")), std::optional(false));

    // Switching it back on starts a new search at once, with the same delay as a new track: no new
    // request at 0.6 s, the second one at 0.7 s, and the answer shown by 0.9 s.
    media.setOnlineArtworkEnabled(true);
    QVERIFY(media.findingArtwork());
    platform.clock.advance(0.6);
    QCOMPARE(lookup->requested.size(), 1);
    platform.clock.advance(0.1);
    QCOMPARE(lookup->requested.size(), 2);
    platform.clock.advance(0.2);
    QCOMPARE(media.artworkData(), std::optional(matchFor(QStringLiteral("Gamma")).data));

    // stop() drops the artwork. The record file is then removed so it does not outlive the test.
    media.stop();
    QCOMPARE(media.artworkData(), std::nullopt);
    QFile::remove(recordPath);

    // The preference is read back at creation.
    platform.reloadPreferences();
    // The context is pointed at the reloaded preferences before the next UniversalMedia objects
    // are created.
    context.preferences = platform.preferences.get();
    // The last stored value was true, so a new object starts with online artwork on; after false
    // is stored, the next one starts with it off.
    QVERIFY(UniversalMedia(context, lookup).onlineArtworkEnabled());
    platform.preferences->setBoolean(QStringLiteral("onlineArtworkEnabled"), false);
    QVERIFY(!UniversalMedia(context, lookup).onlineArtworkEnabled());
}

TAVELIN_TEST_GUILESS_MAIN(ArtworkBindingTest)
#include "tst_artworkbinding.moc"
