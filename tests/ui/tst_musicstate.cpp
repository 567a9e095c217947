// The now-playing part of tavelin-shot's state file: what it shows on the music service, and
// the mistakes it refuses.
#include "CardState.h"
#include "FakePlatform.h"
#include "TestMain.h"
#include "core/Model.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

// Checks that CardState::parse accepts or refuses the media and mediaService fields, and that
// apply carries what it accepts into a Model; every case shares the folder and cover bytes made
// once in initTestCase.
class MusicStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusesMistakes_data();
    void refusesMistakes();
    void showsTheServiceState();
    void playerArtworkShowsOnlyWhenItDecodes();

private:
    // Passed to parse as the base folder, so relative artwork names such as "cover.png" are looked
    // up inside it; it lives as long as the test object, so the files last through every test.
    QTemporaryDir m_folder;
    // The exact PNG bytes written to cover.png, kept so the artwork a Model ends up with can be
    // compared byte for byte.
    QByteArray m_cover;
};

void MusicStateTest::initTestCase()
{
    // Any picture works here: only its encoded bytes are compared later.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The buffer writes straight into m_cover, so the bytes saved to disk below are the same ones
    // the tests compare against.
    QBuffer buffer(&m_cover);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QFile file(m_folder.filePath(QStringLiteral("cover.png")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(m_cover) == m_cover.size());
    // junk.png can be read but does not decode as an image; parse still accepts it, and only apply
    // drops it (see playerArtworkShowsOnlyWhenItDecodes).
    QFile junk(m_folder.filePath(QStringLiteral("junk.png")));
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not an image") > 0);
}

// Each row pairs a refused document with a fragment of the expected message; refusesMistakes
// checks that the error contains the fragment, not that it is equal to it.
void MusicStateTest::refusesMistakes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("service not an object") << QByteArray(R"({"mediaService": true})")
                                           << QStringLiteral("\"mediaService\" must be an object");
    QTest::newRow("connected not a boolean") << QByteArray(R"({"mediaService": {"connected": "yes"}})")
                                             << QStringLiteral("\"mediaService.connected\" must be true or false");
    QTest::newRow("error not a string") << QByteArray(R"({"mediaService": {"error": 3}})")
                                        << QStringLiteral("\"mediaService.error\" must be a string");
    // A well-formed address with a scheme other than http or https is refused, not just text that
    // fails to parse as an address.
    QTest::newRow("album not a web address") << QByteArray(R"({"mediaService": {"albumURL": "file:///etc/passwd"}})")
                                             << QStringLiteral("\"mediaService.albumURL\" must be an http or https address");
    // The artwork name is looked up in m_folder, where none.png is never created, so the refusal
    // comes from reading the file, not from the JSON type.
    QTest::newRow("missing artwork file") << QByteArray(R"({"mediaService": {"artwork": "none.png"}})")
                                          << QStringLiteral("cannot read the artwork file");
    // A source given without a bundle is refused even though source itself is a valid string.
    QTest::newRow("source without its app") << QByteArray(R"({"media": {"title": "T", "source": "Player"}})")
                                            << QStringLiteral("\"media.source\" names the app of \"media.bundle\"");
    QTest::newRow("source not a string") << QByteArray(R"({"media": {"title": "T", "bundle": "a.b", "source": 1}})")
                                         << QStringLiteral("\"media.source\" must be a string");
}

// Runs once per row of refusesMistakes_data; parse returns an empty optional on refusal and fills
// error, which QVERIFY2 prints in full when the expected fragment is missing.
void MusicStateTest::refusesMistakes()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!CardState::parse(json, m_folder.path(), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void MusicStateTest::showsTheServiceState()
{
    QString error;
    // A document that fills every media and mediaService field at once, so one apply shows all of
    // them reaching the model.
    const std::optional<CardState> state = CardState::parse(
        R"({"media": {"title": "Song", "artist": "Band", "bundle": "org.example.Player", "source": "Player One",
                      "playing": true, "duration": 200, "elapsed": 20},
            "mediaService": {"connected": false, "error": "Stopped.", "findingArtwork": true,
                             "artwork": "cover.png", "albumURL": "https://example.org/album", "provider": "iTunes"}})",
        m_folder.path(), &error);
    QVERIFY2(state, qPrintable(error));
    QCOMPARE(state->sourceName, QStringLiteral("Player One"));

    // A fresh FakePlatform and Model per test, so nothing is left over from another case; the same
    // clock is handed to apply.
    FakePlatform platform;
    Model model(platform.context());
    state->apply(model, platform.clock);
    const UniversalMedia *media = model.media();
    QVERIFY(media->snapshot());
    QCOMPARE(media->snapshot()->title, QStringLiteral("Song"));
    // The snapshot's timestamp comes from the clock passed to apply, since the JSON gives no time
    // of its own.
    QCOMPARE(media->snapshot()->timestamp, platform.clock.now());
    QVERIFY(!media->connected());
    QCOMPARE(media->error(), QStringLiteral("Stopped."));
    QVERIFY(media->findingArtwork());
    // The artwork is the unchanged content of cover.png, read from the folder passed to parse.
    QCOMPARE(media->artworkData(), m_cover);
    QCOMPARE(media->artworkAlbumURL(), QUrl(QStringLiteral("https://example.org/album")));
    QCOMPARE(media->artworkProvider(), QStringLiteral("iTunes"));
}

void MusicStateTest::playerArtworkShowsOnlyWhenItDecodes()
{
    // The same document once with a file that decodes and once with one that does not.
    for (const QString &file : {QStringLiteral("cover.png"), QStringLiteral("junk.png")}) {
        QString error;
        const std::optional<CardState> state = CardState::parse(
            QStringLiteral(R"({"media": {"title": "Song", "artwork": "%1"}})").arg(file).toUtf8(), m_folder.path(), &error);
        // Parsing succeeds for both files: only reading is checked at parse time, decoding is not.
        QVERIFY2(state, qPrintable(error));
        FakePlatform platform;
        Model model(platform.context());
        state->apply(model, platform.clock);
        // Connected unless the state says otherwise.
        QVERIFY(model.media()->connected());
        // The artwork is present only for cover.png; for junk.png it has no value rather than
        // holding undecodable bytes.
        QCOMPARE(model.media()->artworkData().has_value(), file == QLatin1String("cover.png"));
    }
}

// Supplies main for this test class.
TAVELIN_TEST_MAIN(MusicStateTest)
#include "tst_musicstate.moc"
