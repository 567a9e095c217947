/*
 * Checks ArtworkTrack through Qt data-driven tests. Each *_data slot fills a table of named
 * columns and rows, and the slot with the same stem runs once per row, fetching those columns by
 * name. ArtworkTrack::make either cleans a title and artist or refuses them by returning an empty
 * optional. The static helpers fold, normalized, similarity and characterCount are tested on their
 * own, and score rates a search hit against a track that make has built. The expected totals in
 * the score and threshold rows fit a title weight of 0.7 and an artist weight of 0.3.
 */
#include "TestMain.h"
#include "artwork/ArtworkTrack.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Tavelin;

// QTest runs the private slots in declaration order and pairs each *_data slot with the test slot
// of the same stem.
class TestArtworkTrack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction_data();
    void construction();
    void lengthsCountCharacters();
    void textPrimitives_data();
    void textPrimitives();
    void similarity_data();
    void similarity();
    void score_data();
    void score();
    void penaltiesAddUp();
    void thresholdsAreInclusive();
    void cacheName();
};

void TestArtworkTrack::construction_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("cleanTitle");
    QTest::addColumn<QString>("cleanArtist");

    // Accepted rows carry the cleaned title and artist that make should produce. Refused rows fill
    // those columns with null strings, which construction never reads because it returns after the
    // has_value check.
    auto accept = [](const char *name, const char *title, const char *artist, const char *cleanTitle, const char *cleanArtist) {
        QTest::newRow(name) << QString::fromUtf8(title) << QString::fromUtf8(artist) << true << QString::fromUtf8(cleanTitle)
                            << QString::fromUtf8(cleanArtist);
    };
    auto refuse = [](const char *name, const char *title, const char *artist) {
        QTest::newRow(name) << QString::fromUtf8(title) << QString::fromUtf8(artist) << false << QString() << QString();
    };

    // With no artist given, "Artist - Song" is split into artist and title, and the trailing tag
    // is removed.
    accept("split and tag", "Artist - Song (Official Video)", "", "Song", "Artist");
    // A given artist turns the split off, so the dash stays in the title.
    accept("no split with artist", "Artist - Song", "X", "Artist - Song", "X");
    // The expected artist keeps the space before the dash while the title loses the one after it,
    // which pins that the split pieces are not trimmed again.
    accept("split pieces not retrimmed", "A  -  Song Title", "", "Song Title", "A ");
    accept("trimmed", "  \n Blue Morning \t", " The Lanterns\n", "Blue Morning", "The Lanterns");
    accept("hd tag", "Song  [HD]", "Band", "Song", "Band");
    accept("official music video", "Song [Official Music Video]", "Band", "Song", "Band");
    accept("lyric video, case", "Song (LYRIC VIDEO)", "Band", "Song", "Band");
    accept("audio, hq, 4k", "Song (Audio) (HQ) (4K)", "Band", "Song", "Band");
    accept("live stays", "Song (Live)", "Band", "Song (Live)", "Band");
    accept("feat stays", "Song (feat. Someone)", "Band", "Song (feat. Someone)", "Band");
    accept("remastered stays", "Song (Remastered 2011)", "Band", "Song (Remastered 2011)", "Band");
    // Artists that read as station names are blanked to an empty string, and the title is kept.
    accept("fm artist dropped", "Song Name", "Mellow FM", "Song Name", "");
    accept("radio artist dropped", "Song Name", "Radio Paradise", "Song Name", "");
    accept("live! artist dropped", "Song Name", "LIVE! on Air", "Song Name", "");
    // Two characters is the shortest title accepted; the one-character row below is refused.
    accept("two characters with artist", "Go", "Band", "Go", "Band");

    refuse("empty", "", "Band");
    refuse("one character", "A", "Band");
    // A title that is only a removable tag is empty after cleaning, so it is refused.
    refuse("only tag", "(Official Video)", "Band");
    refuse("punctuation only", "!!", "Band");
    refuse("advertisement", "Advertisement", "Band");
    refuse("connecting", "Connecting…", "Band");
    refuse("nothing playing", "Nothing playing", "");
    refuse("station identification", "Station Identification", "Band");
    // These three rows expect placeholder matching to ignore case, punctuation and the spaces
    // between words.
    refuse("squashed placeholder", "COMMERCIAL-BREAK!", "Band");
    refuse("joined placeholder", "Commercialbreak", "Band");
    refuse("placeholder across words", "Bit Rocks", "Band");
    // A title equal to the artist, ignoring case, is refused.
    refuse("station ident", "Sunset Radio", "Sunset Radio");
    refuse("fm ident", "Mellow FM", "mellow fm");
    // The station artist is dropped, which leaves a short title with no artist, and that is
    // refused.
    refuse("short title without artist", "Hits", "Mellow FM");
    refuse("title ends with fm", "Kiss Fm", "");
    refuse("live radio", "Morning live radio show", "");
}

void TestArtworkTrack::construction()
{
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(bool, accepted);

    const std::optional<ArtworkTrack> track = ArtworkTrack::make(title, artist);
    QCOMPARE(track.has_value(), accepted);
    if (!accepted)
        return;
    // QTEST compares the value against the named column of the current row.
    QTEST(track->title(), "cleanTitle");
    QTEST(track->artist(), "cleanArtist");
}

void TestArtworkTrack::lengthsCountCharacters()
{
    // The title limit is 250 characters; one more refuses the track.
    QVERIFY(ArtworkTrack::make(QString(250, u'a'), QString()));
    QVERIFY(!ArtworkTrack::make(QString(251, u'a'), QString()));

    // "e" + combining acute is one character: 250 of them pass, 251 do not.
    const QString accented = QStringLiteral("e\u0301");
    // Counting is by user-perceived character, not by UTF-16 unit: 250 accented pairs are 500
    // units, yet they pass.
    QVERIFY(ArtworkTrack::make(accented.repeated(250), QStringLiteral("Band")));
    QVERIFY(!ArtworkTrack::make(accented.repeated(251), QStringLiteral("Band")));
    // A flag is one character of four UTF-16 units: two of them make a title of two.
    QVERIFY(ArtworkTrack::make(QStringLiteral("\U0001F1EB\U0001F1F7").repeated(2) + QStringLiteral("ab"), QStringLiteral("Band")));
    QCOMPARE(ArtworkTrack::characterCount(QStringLiteral("\U0001F1EB\U0001F1F7")), 1);
    // CR LF counts as one character, so "a", CR LF, "b" is three.
    QCOMPARE(ArtworkTrack::characterCount(QStringLiteral("a\r\nb")), 3);

    // An overlong artist is cut to 180 characters instead of refusing the track.
    const std::optional<ArtworkTrack> plain = ArtworkTrack::make(QStringLiteral("Song"), QString(300, u'x'));
    QVERIFY(plain);
    QCOMPARE(plain->artist(), QString(180, u'x'));

    // The cut never splits a character.
    const std::optional<ArtworkTrack> combining = ArtworkTrack::make(QStringLiteral("Song"), accented.repeated(300));
    QVERIFY(combining);
    // The 180 kept pairs are 360 UTF-16 units.
    QCOMPARE(combining->artist(), accented.repeated(180));
}

void TestArtworkTrack::textPrimitives_data()
{
    QTest::addColumn<QString>("text");
    // fold lowercases and strips accents but keeps spaces and punctuation; normalized keeps only
    // the letters and digits.
    QTest::addColumn<QString>("folded");
    QTest::addColumn<QString>("normalized");

    QTest::newRow("accents") << QStringLiteral("Café Olé") << QStringLiteral("cafe ole") << QStringLiteral("cafeole");
    QTest::newRow("punctuation") << QStringLiteral("Rock/Pop") << QStringLiteral("rock/pop") << QStringLiteral("rockpop");
    // The en dash survives fold untouched and is removed by normalized.
    QTest::newRow("dash and accents") << QStringLiteral("Café Olé – Día") << QStringLiteral("cafe ole – dia")
                                      << QStringLiteral("cafeoledia");
    // When nothing is kept, normalized is compared with QString(), which QString equality treats
    // as equal to an empty string.
    QTest::newRow("nothing kept") << QStringLiteral("!!!") << QStringLiteral("!!!") << QString();
    QTest::newRow("digits and scripts") << QStringLiteral("Ünïcode 123 日本") << QStringLiteral("unicode 123 日本")
                                        << QStringLiteral("unicode123日本");
    // fold neither lowercases nor strips this mathematical bold capital from outside the Basic
    // Multilingual Plane, and normalized keeps it as a letter.
    QTest::newRow("astral letters") << QStringLiteral("𝐀b c") << QStringLiteral("𝐀b c") << QStringLiteral("𝐀bc");
}

void TestArtworkTrack::textPrimitives()
{
    QFETCH(QString, text);
    QTEST(ArtworkTrack::fold(text), "folded");
    QTEST(ArtworkTrack::normalized(text), "normalized");
}

void TestArtworkTrack::similarity_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // The rows fit a Dice coefficient over sets of distinct words, with texts whose normalised
    // forms are equal scoring 1.0. The coefficient is twice the number of shared words over the
    // sum of the two set sizes; for "a b" and "b c" that is 2×1/(2+2) = 0.5.
    QTest::addColumn<double>("expected");

    // Two texts that both normalise to nothing count as identical.
    QTest::newRow("both empty after normalising") << QStringLiteral("!!") << QStringLiteral("?") << 1.0;
    QTest::newRow("equal normalised") << QStringLiteral("Rock/Pop") << QStringLiteral("rockpop") << 1.0;
    QTest::newRow("half") << QStringLiteral("a b") << QStringLiteral("b c") << 0.5;
    QTest::newRow("one side empty") << QStringLiteral("a b") << QStringLiteral("--") << 0.0;
    // {blue, morning} against {blue, morning, remastered} gives 2×2/(2+3) = 0.8.
    QTest::newRow("remastered") << QStringLiteral("Blue Morning") << QStringLiteral("Blue Morning - Remastered") << 0.8;
    QTest::newRow("repeated words are one") << QStringLiteral("la la la") << QStringLiteral("la") << 1.0;
    // The apostrophe splits "Don't" into "don" and "t", so the second text matches word for word.
    QTest::newRow("apostrophe splits") << QStringLiteral("Don't Stop (Live)") << QStringLiteral("don t stop live") << 1.0;
}

void TestArtworkTrack::similarity()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(double, expected);
    QCOMPARE(ArtworkTrack::similarity(first, second), expected);
}

void TestArtworkTrack::score_data()
{
    QTest::addColumn<QString>("trackArtist");
    QTest::addColumn<QString>("hitTitle");
    QTest::addColumn<QString>("hitArtist");
    QTest::addColumn<double>("expected"); // -1: rejected

    const QString lanterns = QStringLiteral("The Lanterns");
    QTest::newRow("exact") << lanterns << QStringLiteral("Blue Morning") << lanterns << 1.0;
    // A title similarity of 0.8 weighted 0.7, plus an artist similarity of 1.0 weighted 0.3, gives
    // 0.56 + 0.3 = 0.86.
    QTest::newRow("remastered") << lanterns << QStringLiteral("Blue Morning - Remastered") << lanterns << 0.86;
    // The same 0.86 loses 0.2 to the live penalty seen in penaltiesAddUp, leaving 0.66. That is
    // below 0.76, the lowest total thresholdsAreInclusive accepts.
    QTest::newRow("live penalty rejects") << lanterns << QStringLiteral("Blue Morning (Live)") << lanterns << -1.0;
    QTest::newRow("other artist") << lanterns << QStringLiteral("Blue Morning") << QStringLiteral("Someone Else") << -1.0;
    // Without a track artist, the hit's artist is ignored and the title must reach 0.98. "blue
    // morning!" normalises equal to the track title, so it scores 1.0.
    QTest::newRow("no artist, exact title, any artist") << QString() << QStringLiteral("blue morning!")
                                                        << QStringLiteral("Anyone") << 1.0;
    // Without an artist, a title similarity of 0.8 falls short of 0.98, so the hit is refused.
    QTest::newRow("no artist, close title rejected") << QString() << QStringLiteral("Blue Morning - Remastered")
                                                     << lanterns << -1.0;
}

void TestArtworkTrack::score()
{
    QFETCH(QString, trackArtist);
    QFETCH(QString, hitTitle);
    QFETCH(QString, hitArtist);
    QFETCH(double, expected);

    // The track title is always "Blue Morning"; only the artist changes from row to row.
    const std::optional<ArtworkTrack> track = ArtworkTrack::make(QStringLiteral("Blue Morning"), trackArtist);
    QVERIFY(track);
    const std::optional<double> score = track->score(hitTitle, hitArtist);
    if (expected < 0) {
        // If a score comes back where a rejection was expected, the failure message prints it.
        QVERIFY2(!score, qPrintable(QString::number(score.value_or(0))));
        return;
    }
    QVERIFY(score);
    // Scores are compared with a tolerance because the weighted sums are not exact in binary
    // floating point.
    QVERIFY2(qAbs(*score - expected) < 1e-12, qPrintable(QString::number(*score, 'g', 17)));
}

// Word lists built so that each ratio lands exactly on its threshold.
static QString words(int from, int count)
{
    // Builds count distinct tokens "wN" starting at N = from, so ranges that do not overlap share
    // no words; for example, words(2, 3) is "w2 w3 w4".
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list.append(QStringLiteral("w%1").arg(i));
    return list.join(u' ');
}

void TestArtworkTrack::penaltiesAddUp()
{
    // Titles that normalise alike, so only the penalties move the score.
    const std::optional<ArtworkTrack> one = ArtworkTrack::make(QStringLiteral("Li-ve Wire"), QStringLiteral("Band"));
    // "Li-ve Wire" and "Live Wire" normalise alike, so their similarity is 1.0. The hit's "live"
    // is not in the track title, so it takes 0.2 off, leaving 0.8.
    const std::optional<double> penalised = one->score(QStringLiteral("Live Wire"), QStringLiteral("Band"));
    QVERIFY(penalised);
    QVERIFY(qAbs(*penalised - 0.8) < 1e-12);
    // Two such words, live and remix, take 0.4 off and leave 0.6, which is refused.
    QVERIFY(!ArtworkTrack::make(QStringLiteral("Li-ve Re-mix"), QStringLiteral("Band"))
                 ->score(QStringLiteral("Live Remix"), QStringLiteral("Band")));
    // No penalty when the track's own title has the word.
    QCOMPARE(ArtworkTrack::make(QStringLiteral("Live Wire"), QStringLiteral("Band"))
                 ->score(QStringLiteral("Live Wire"), QStringLiteral("Band")),
             1.0);
}

void TestArtworkTrack::thresholdsAreInclusive()
{
    // Title 0.98 (49 of 50 words shared) without artist: accepted; 0.97... is not.
    const std::optional<ArtworkTrack> untitled = ArtworkTrack::make(words(0, 50), QString());
    QVERIFY(untitled);
    // 50 words against 50 with 49 shared gives 2×49/100 = 0.98, which is accepted. The next line
    // shares 48, giving 0.96.
    QVERIFY(untitled->score(words(0, 49) + QStringLiteral(" x"), QString()));
    QVERIFY(!untitled->score(words(0, 48) + QStringLiteral(" x y"), QString()));

    // Artist exactly 0.62 (31 of 50 shared) with an exact title: 0.7 + 0.186 = 0.886.
    const std::optional<ArtworkTrack> track = ArtworkTrack::make(QStringLiteral("Blue Morning"), words(0, 50));
    QVERIFY(track);
    // 50 artist words against 50 with 31 shared gives 62/100 = 0.62. The next line shares 30,
    // giving 0.60, which is refused.
    QVERIFY(track->score(QStringLiteral("Blue Morning"), words(0, 31) + u' ' + words(100, 19)));
    QVERIFY(!track->score(QStringLiteral("Blue Morning"), words(0, 30) + u' ' + words(100, 20)));

    // Total exactly 0.76: title 0.8 (2 of 2 vs 3 words) and artist 2/3 (1 word vs 2).
    const std::optional<ArtworkTrack> edge = ArtworkTrack::make(QStringLiteral("Blue Morning"), QStringLiteral("Lanterns"));
    QVERIFY(edge);
    // The title gives 2×2/(2+3) = 0.8 and the artist gives 2×1/(1+2) = 2/3. Weighted, that is 0.56
    // + 0.2 = 0.76, which is accepted even though it sits on the threshold.
    const std::optional<double> atEdge = edge->score(QStringLiteral("Blue Morning Sky"), QStringLiteral("Lanterns Band"));
    QVERIFY(atEdge);
    QVERIFY(qAbs(*atEdge - 0.76) < 1e-12);

    // Title exactly 0.77 is out of reach of small word sets; 10/13 = 0.769 is just below it.
    QVERIFY(!edge->score(words(0, 5), QStringLiteral("Lanterns")));
    const std::optional<ArtworkTrack> wide = ArtworkTrack::make(words(0, 4), QStringLiteral("Lanterns"));
    // 4 words against 9 with 4 shared gives 8/13 ≈ 0.615. That is under the title threshold even
    // though the artist matches exactly.
    QVERIFY(!wide->score(words(0, 5) + QStringLiteral(" a b c d"), QStringLiteral("Lanterns"))); // 8/13
}

void TestArtworkTrack::cacheName()
{
    const std::optional<ArtworkTrack> track = ArtworkTrack::make(QStringLiteral("Blue Morning"), QStringLiteral("The Lanterns"));
    QVERIFY(track);
    const QString name = track->cacheName();
    // The 64 hex digits of a SHA-256 digest plus ".json" make 69 characters.
    QCOMPARE(name.size(), 69);
    QVERIFY(name.endsWith(QLatin1String(".json")));
    // QByteArray::toHex produces lowercase digits, so the name equals its lowercase form.
    QCOMPARE(name, name.toLower());
    // SHA-256 of "v2|thelanterns|bluemorning".
    QCOMPARE(name, QStringLiteral("%1.json").arg(QString::fromLatin1(
                       QCryptographicHash::hash("v2|thelanterns|bluemorning", QCryptographicHash::Sha256).toHex())));

    // Case and punctuation are removed before hashing, so this differently written track shares
    // the cache name.
    const std::optional<ArtworkTrack> same = ArtworkTrack::make(QStringLiteral("blue-morning!"), QStringLiteral("THE LANTERNS"));
    QCOMPARE(same->cacheName(), name);
    // memoryKey is the hashed text without its "v2|" prefix: the normalised artist, a bar, then
    // the normalised title.
    QCOMPARE(same->memoryKey(), QStringLiteral("thelanterns|bluemorning"));

    // An empty artist leaves an empty field between the two bars of the hashed text.
    const std::optional<ArtworkTrack> alone = ArtworkTrack::make(QStringLiteral("Blue Morning"), QString());
    QCOMPARE(alone->cacheName(), QStringLiteral("%1.json").arg(QString::fromLatin1(
                                     QCryptographicHash::hash("v2||bluemorning", QCryptographicHash::Sha256).toHex())));
}

TAVELIN_TEST_GUILESS_MAIN(TestArtworkTrack)
#include "tst_artworktrack.moc"
