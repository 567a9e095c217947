// Builds an ArtworkTrack from each of 10,000 real-looking now-playing texts and scores it
// against a catalog hit, and prints how many tracks are built and scored per second.
// Goal: over 100,000 per second. The texts mix plain titles, "Artist - Title" forms,
// video tags, featured artists, accents, other scripts, radio idents and adverts.

#include "artwork/ArtworkTrack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>

using namespace Tavelin;

namespace {

// Fixed count of generated texts; each round builds and scores every one of them.
constexpr int Titles = 10000;
// Seven timed rounds; the median rate is reported, so one slow or fast round cannot move the
// result.
constexpr int Rounds = 7;
constexpr double GoalPerSecond = 100000;

struct NowPlaying
{
    QString title;
    QString artist;
    QString hitTitle;
    QString hitArtist;
};

// Returns a uniformly chosen entry; bounded(n) yields 0 to n-1, so `words` must not be empty.
QString pick(QRandomGenerator &random, const QStringList &words)
{
    return words.at(int(random.bounded(words.size())));
}

QList<NowPlaying> nowPlayingTexts()
{
    // Accented words and non-Latin scripts are mixed in so the measured work includes non-ASCII
    // text.
    const QStringList words = {
        QStringLiteral("Blue"),    QStringLiteral("Morning"), QStringLiteral("Night"),   QStringLiteral("Heart"),
        QStringLiteral("Dancing"), QStringLiteral("Fire"),    QStringLiteral("River"),   QStringLiteral("Golden"),
        QStringLiteral("Summer"),  QStringLiteral("Rain"),    QStringLiteral("Love"),    QStringLiteral("Électrique"),
        QStringLiteral("Café"),    QStringLiteral("Señorita"), QStringLiteral("Straße"), QStringLiteral("夜空"),
        QStringLiteral("Don't"),   QStringLiteral("Stop"),    QStringLiteral("Road"),    QStringLiteral("Home"),
        QStringLiteral("Lights"),  QStringLiteral("Wild"),    QStringLiteral("Echoes"),  QStringLiteral("Shadow")};
    // The empty last entry gives some texts no artist at all.
    const QStringList artists = {
        QStringLiteral("The Lanterns"), QStringLiteral("Mira Solace"), QStringLiteral("Beyoncé"),
        QStringLiteral("Sigur Rós"),    QStringLiteral("Daft Pilots"), QStringLiteral("DJ Nova feat. Kaya"),
        QStringLiteral("Radio Paradise"), QStringLiteral("Mellow FM"), QStringLiteral("Os Mutantes"),
        QStringLiteral("Ólafur Arnalds"), QStringLiteral("宇多田ヒカル"), QStringLiteral("")};
    // Three of the nine entries are empty, so about a third of titles carry no tag.
    const QStringList tags = {QString(), QString(), QString(), QStringLiteral(" (Official Video)"),
                              QStringLiteral(" [HD]"), QStringLiteral(" (Live)"), QStringLiteral(" (Remastered 2011)"),
                              QStringLiteral(" (Lyric Video)"), QStringLiteral(" (feat. Someone)")};
    const QStringList notSongs = {QStringLiteral("Advertisement"), QStringLiteral("Connecting…"),
                                  QStringLiteral("Station Identification"), QStringLiteral("Commercial Break")};

    // A fixed seed yields the same 10,000 texts on every run, so rates stay comparable between
    // runs.
    QRandomGenerator random(2026);
    QList<NowPlaying> texts;
    texts.reserve(Titles);
    for (int i = 0; i < Titles; ++i) {
        QString title;
        // One to four words per title.
        const int length = 1 + int(random.bounded(4));
        for (int w = 0; w < length; ++w)
            title += (w ? QStringLiteral(" ") : QString()) + pick(random, words);
        const QString artist = pick(random, artists);
        // The shown title carries the tag, while the catalog hit keeps the bare title and the same
        // artist.
        NowPlaying text{title + pick(random, tags), artist, title, artist};
        // Roughly 10% of texts per case: artist folded into the title, an advert or ident, a
        // remastered hit title, or a hit artist picked at random; the other 60% stay unchanged.
        switch (random.bounded(10)) {
        case 0: // everything in the title
            text.title = artist + QStringLiteral(" - ") + text.title;
            text.artist.clear();
            break;
        case 1:
            text.title = pick(random, notSongs);
            break;
        case 2:
            text.hitTitle = title + QStringLiteral(" - Remastered");
            break;
        case 3:
            text.hitArtist = pick(random, artists);
            break;
        default:
            break;
        }
        texts.append(text);
    }
    return texts;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<NowPlaying> texts = nowPlayingTexts();

    QList<double> rates;
    int accepted = 0;
    int built = 0;
    for (int round = 0; round < Rounds; ++round) {
        accepted = 0;
        built = 0;
        QElapsedTimer timer;
        timer.start();
        for (const NowPlaying &text : texts) {
            // Texts that make() rejects still count toward the timed rate but not toward `built`.
            const std::optional<ArtworkTrack> track = ArtworkTrack::make(text.title, text.artist);
            if (!track)
                continue;
            ++built;
            // Adds one only when score() returns a value.
            accepted += track->score(text.hitTitle, text.hitArtist).has_value();
        }
        // The rate covers every text, built or not; for example, 10,000 texts in 0.05 s gives
        // 200,000 per second.
        rates.append(texts.size() / (timer.nsecsElapsed() / 1e9));
    }
    std::sort(rates.begin(), rates.end());
    // With seven sorted rates, index 3 is the middle one.
    const double median = rates.at(rates.size() / 2);
    // The counts come from the last round, because each round resets them.
    out << "artwork-match: " << texts.size() << " now-playing texts, " << built << " tracks, " << accepted
        << " hits accepted\n";
    out << QStringLiteral("  median %1 texts built and scored per second (goal over %2): %3\n")
               .arg(median, 0, 'f', 0)
               .arg(GoalPerSecond, 0, 'f', 0)
               .arg(median > GoalPerSecond ? QStringLiteral("met") : QStringLiteral("NOT met"));
    return 0;
}
