/*
 * Turns raw now-playing text into a searchable track and scores catalog hits against it. make()
 * trims the text, splits an "Artist - Title" title, strips bracket tags, and then refuses by
 * length, placeholder phrase, missing letters or station naming, in that order; every length is
 * counted in grapheme clusters. fold(), normalized() and forEachWordRun() give all comparisons one
 * idea of a word: a run of letters, marks or digits in case- and accent-folded text. similarity()
 * feeds score(), while memoryKey() and cacheName() key the caches on normalised text, so spellings
 * that differ only in case, accents or punctuation share an entry.
 */
#include "artwork/ArtworkTrack.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace Tavelin {

namespace {

// These limits count user-perceived characters through characterCount(), not UTF-16 units.
// describe() repeats 2 and 250 in its texts, so change both places together.
constexpr qsizetype shortestTitle = 2;
constexpr qsizetype longestTitle = 250;
constexpr qsizetype longestArtist = 180;
constexpr qsizetype shortestTitleWithoutArtist = 5;

// Scores are sums of products of ratios; compare them with a little slack so a threshold
// that is met in exact arithmetic is not missed by a rounding error in the last bit.
constexpr double scoreSlack = 1e-9;

// Each phrase is normalised the same way as the title and then matched as a substring, so
// "Commercial-Break" or "LIVE RADIO 24" are caught too.
const std::array<QLatin1String, 9> placeholderPhrases = {
    QLatin1String("publicitate"),    QLatin1String("advertisement"),   QLatin1String("commercial break"),
    QLatin1String("live radio"),     QLatin1String("connecting"),      QLatin1String("nothing playing"),
    QLatin1String("unknown track"),  QLatin1String("it rocks"),        QLatin1String("station identification"),
};

// score() takes 0.2 off for each of these words that is in a hit title but not in the track's
// title.
const std::array<QLatin1String, 5> penaltyWords = {
    QLatin1String("live"), QLatin1String("remix"), QLatin1String("karaoke"), QLatin1String("tribute"),
    QLatin1String("instrumental"),
};

const QRegularExpression &bracketTagPattern()
{
    // Removes a bracketed or parenthesised tag that starts with official, lyric, lyrics or audio,
    // or is exactly hd, hq or 4k, together with the whitespace before it. For example, "Song
    // (Official Video) [HD]" becomes "Song". The pattern is built once and then reused.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\s*[\[(](?:official[^\])]*|lyrics?[^\])]*|audio[^\])]*|hd|hq|4k)[\])])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QStringList &normalizedPlaceholders()
{
    // The phrases are normalised once, on first use, by the same normalized() that titles go
    // through, so both sides of the contains() test have the same form.
    static const QStringList phrases = [] {
        QStringList list;
        for (QLatin1String phrase : placeholderPhrases)
            list.append(ArtworkTrack::normalized(phrase));
        return list;
    }();
    return phrases;
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// This is the non-ASCII word test: any letter, mark or number category. Anything else splits
// words, including the category of an unpaired surrogate.
bool isLetterMarkOrDigit(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Calls visit(start, length) for every run of letters, marks and digits in text.
template<typename Visit>
void forEachWordRun(const QString &text, Visit visit)
{
    const qsizetype size = text.size();
    qsizetype start = -1;
    qsizetype i = 0;
    while (i < size) {
        const char16_t unit = text.at(i).unicode();
        char32_t scalar = unit;
        qsizetype width = 1;
        // A valid surrogate pair is classified as one scalar and skipped as two units. An unpaired
        // surrogate stays a single unit and ends the current run.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            scalar = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            width = 2;
        }
        // ASCII takes the fast test, so "_" and "'" split words just as other punctuation does.
        const bool kept = unit < 0x80 ? isAsciiLetterOrDigit(unit) : isLetterMarkOrDigit(scalar);
        if (kept && start < 0)
            start = i;
        if (!kept && start >= 0) {
            visit(start, i - start);
            start = -1;
        }
        i += width;
    }
    // A run that reaches the end of the text has no closing character, so it is flushed here.
    if (start >= 0)
        visit(start, size - start);
}

bool isCharacterBoundary(const QString &text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    // In pure ASCII the only multi-unit cluster is CR LF, so no boundary finder is needed.
    if (isAscii(text))
        return !(text.at(position - 1) == u'\r' && text.at(position) == u'\n');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// A suffix test that compares whole characters: "fm" does not end "fm\u0308".
bool endsWithCharacters(const QString &text, QLatin1String suffix)
{
    return text.endsWith(suffix) && isCharacterBoundary(text, text.size() - suffix.size());
}

// The first `count` user-perceived characters of text.
QString firstCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    // Without CR, every ASCII unit is its own cluster.
    if (isAscii(text) && !text.contains(u'\r'))
        return text.left(count);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype position = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        // When the text has fewer than count clusters, the whole text is returned.
        if (next < 0)
            return text;
        position = next;
        ++taken;
    }
    return text.left(position);
}

// Splits "Artist - Title" when the player put both into the title.
void splitCombinedTitle(QString &title, QString &artist)
{
    static const QLatin1String separator(" - ");
    // The split happens only when no artist was given. The first " - " wins, so "A - B - C" gives
    // artist "A" and title "B - C".
    if (!artist.isEmpty())
        return;
    const qsizetype at = title.indexOf(separator);
    if (at < 0)
        return;
    artist = title.left(at);
    title = title.mid(at + separator.size());
}

QString withoutBracketTags(const QString &title)
{
    // The regex is skipped when there is no bracket that could start a tag.
    if (!title.contains(u'(') && !title.contains(u'['))
        return title.trimmed();
    QString cleaned = title;
    cleaned.remove(bracketTagPattern());
    return cleaned.trimmed();
}

bool isPlaceholder(const QString &normalizedTitle)
{
    for (const QString &phrase : normalizedPlaceholders()) {
        if (normalizedTitle.contains(phrase))
            return true;
    }
    return false;
}

// Expects lower-cased text. "radio" may appear anywhere, but "fm" must end the text as a whole
// character.
bool namesRadioStation(const QString &lowerArtist)
{
    return lowerArtist.contains(QLatin1String("radio")) || endsWithCharacters(lowerArtist, QLatin1String("fm"));
}

} // namespace

ArtworkTrack::ArtworkTrack(QString title, QString artist)
    : m_title(std::move(title))
    , m_artist(std::move(artist))
{
}

std::optional<ArtworkTrack> ArtworkTrack::make(const QString &rawTitle, const QString &rawArtist, Refusal *refusal)
{
    // Records the reason when one was asked for and always yields nothing, so each check can
    // return it directly.
    auto refuse = [refusal](Refusal why) -> std::optional<ArtworkTrack> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    if (refusal)
        *refusal = Refusal::None;

    QString title = rawTitle.trimmed();
    QString artist = rawArtist.trimmed();
    // The split comes before the tags are stripped and before lengths are counted, so the length
    // limits apply to the title part alone.
    splitCombinedTitle(title, artist);
    title = withoutBracketTags(title);

    const qsizetype titleLength = characterCount(title);
    if (titleLength < shortestTitle)
        return refuse(Refusal::TitleTooShort);
    if (titleLength > longestTitle)
        return refuse(Refusal::TitleTooLong);

    const QString normalizedTitle = normalized(title);
    if (isPlaceholder(normalizedTitle))
        return refuse(Refusal::Placeholder);
    // This is checked after placeholders. An empty normalised title contains no phrase, so it
    // falls through to here.
    if (normalizedTitle.isEmpty())
        return refuse(Refusal::NoLettersOrDigits);

    // A station playing its own name as the title is an ident, not a song.
    const QString lowerArtist = artist.toLower();
    // Example: artist "Radio X" and title "Song". The artist names a station, but "song" differs
    // from "radiox", so this is no ident. The artist is then cleared, and the 4-character title
    // falls below shortestTitleWithoutArtist and is refused.
    if (namesRadioStation(lowerArtist) && normalizedTitle == normalized(artist))
        return refuse(Refusal::StationIdent);
    if (namesRadioStation(lowerArtist) || lowerArtist.contains(QLatin1String("live!")))
        artist.clear();

    if (artist.isEmpty()) {
        const QString lowerTitle = title.toLower();
        if (titleLength < shortestTitleWithoutArtist || endsWithCharacters(lowerTitle, QLatin1String("fm"))
            || lowerTitle.contains(QLatin1String("live radio")))
            return refuse(Refusal::TooLittleWithoutArtist);
    }
    // The artist is cut to 180 clusters without splitting a cluster. The title was already bounded
    // above.
    return ArtworkTrack(title, firstCharacters(artist, longestArtist));
}

QString ArtworkTrack::describe(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        return QString();
    case Refusal::TitleTooShort:
        return QStringLiteral("the title is shorter than 2 characters");
    case Refusal::TitleTooLong:
        return QStringLiteral("the title is longer than 250 characters");
    case Refusal::Placeholder:
        return QStringLiteral("the title is a placeholder (advert, station notice or similar)");
    case Refusal::NoLettersOrDigits:
        return QStringLiteral("the title has no letters or digits");
    case Refusal::StationIdent:
        return QStringLiteral("a radio station announcing itself");
    case Refusal::TooLittleWithoutArtist:
        return QStringLiteral("without an artist the title is too short or names a station");
    }
    return QString();
}

std::optional<double> ArtworkTrack::score(const QString &hitTitle, const QString &hitArtist) const
{
    const double titleSimilarity = similarity(m_title, hitTitle);
    // With no artist, the artist term counts as a full match and the title threshold rises to 0.98
    // instead.
    const double artistSimilarity = m_artist.isEmpty() ? 1.0 : similarity(m_artist, hitArtist);
    const double titleThreshold = m_artist.isEmpty() ? 0.98 : 0.77;
    if (titleSimilarity + scoreSlack < titleThreshold || artistSimilarity + scoreSlack < 0.62)
        return std::nullopt;

    // Example: track "Song Title Here" against hit "Song Title Here Live" with a matching artist.
    // Title similarity is 2*3/7 ≈ 0.857, so the score is 0.6+0.3 = 0.9. Subtracting 0.2 for "live"
    // gives 0.7, which is below 0.76, so the hit is rejected.
    double score = 0.7 * titleSimilarity + 0.3 * artistSimilarity;
    const QString lowerHitTitle = hitTitle.toLower();
    const QString lowerTitle = m_title.toLower();
    for (QLatin1String word : penaltyWords) {
        if (lowerHitTitle.contains(word) && !lowerTitle.contains(word))
            score -= 0.2;
    }
    if (score + scoreSlack < 0.76)
        return std::nullopt;
    return score;
}

QString ArtworkTrack::cacheName() const
{
    // The prefix is hashed together with the key, so changing it gives every track a new file name
    // and leaves old entries unread.
    const QString key = QLatin1String("v2|") + memoryKey();
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex()) + QLatin1String(".json");
}

QString ArtworkTrack::memoryKey() const
{
    // normalized() never keeps "|", so the separator cannot collide: artist "a" with title "bc"
    // gives "a|bc", while artist "ab" with title "c" gives "ab|c".
    return normalized(m_artist) + u'|' + normalized(m_title);
}

QString ArtworkTrack::fold(const QString &text)
{
    // ASCII has no diacritics, so lower-casing is the whole fold.
    if (isAscii(text))
        return text.toLower();
    // Decompose so accents become separate marks, drop those, and compose what is left.
    const QString decomposed = text.toCaseFolded().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    const qsizetype size = decomposed.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = decomposed.at(i).unicode();
        // A surrogate pair is tested as one scalar and then copied or dropped whole.
        if (QChar::isHighSurrogate(unit) && i + 1 < size) {
            const char32_t scalar = QChar::surrogateToUcs4(unit, decomposed.at(i + 1).unicode());
            if (QChar::category(scalar) != QChar::Mark_NonSpacing)
                stripped.append(decomposed.mid(i, 2));
            ++i;
            continue;
        }
        // Only non-spacing marks are dropped, so "é" (decomposed to e plus U+0301) becomes "e",
        // while spacing combining marks stay.
        if (QChar::category(char32_t(unit)) != QChar::Mark_NonSpacing)
            stripped.append(QChar(unit));
    }
    // Remaining sequences are composed again so that equal text compares equal.
    return stripped.normalized(QString::NormalizationForm_C);
}

namespace {

// The folded text with its normalised form and its distinct words, sorted; the words are
// views into `folded`, which is never changed after construction.
struct FoldedWords
{
    // folded is initialised before any word views are taken. normalized is just the runs joined
    // together, which matches ArtworkTrack::normalized().
    explicit FoldedWords(const QString &text)
        : folded(ArtworkTrack::fold(text))
    {
        normalized.reserve(folded.size());
        forEachWordRun(folded, [this](qsizetype start, qsizetype length) {
            const QStringView word = QStringView(folded).mid(start, length);
            normalized.append(word);
            words.append(word);
        });
        // The words are sorted and de-duplicated so that sharedWordCount() can merge them.
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
    }

    QString folded;
    QString normalized;
    QList<QStringView> words;
};

// Both lists must be sorted and distinct. One linear walk counts the words they share.
qsizetype sharedWordCount(const QList<QStringView> &a, const QList<QStringView> &b)
{
    qsizetype shared = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++shared;
            ++i;
            ++j;
        }
    }
    return shared;
}

} // namespace

QString ArtworkTrack::normalized(const QString &text)
{
    const QString folded = fold(text);
    QString kept;
    kept.reserve(folded.size());
    forEachWordRun(folded, [&](qsizetype start, qsizetype length) { kept.append(QStringView(folded).mid(start, length)); });
    return kept;
}

QSet<QString> ArtworkTrack::tokens(const QString &text)
{
    const QString folded = fold(text);
    QSet<QString> words;
    // The set owns copies, unlike FoldedWords, so it outlives folded.
    forEachWordRun(folded, [&](qsizetype start, qsizetype length) { words.insert(folded.mid(start, length)); });
    return words;
}

double ArtworkTrack::similarity(const QString &first, const QString &second)
{
    const FoldedWords a(first);
    const FoldedWords b(second);
    // Equal normalised forms give 1.0 even when the words differ: "Rock/Pop" and "RockPop" both
    // normalise to "rockpop".
    if (a.normalized == b.normalized)
        return 1.0;
    if (a.words.isEmpty() || b.words.isEmpty())
        return 0.0;
    // This is the Dice coefficient. For example, {a,b,c} against {a,b,c,d} shares 3 words, giving
    // 2*3/7 ≈ 0.857.
    return 2.0 * double(sharedWordCount(a.words, b.words)) / double(a.words.size() + b.words.size());
}

qsizetype ArtworkTrack::characterCount(const QString &text)
{
    // Each CR LF pair is one cluster, so "a\r\nb" counts 4-1 = 3.
    if (isAscii(text))
        return text.size() - text.count(QLatin1String("\r\n"));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each step to the next boundary is one cluster. A return of -1 means the end was reached.
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace Tavelin
