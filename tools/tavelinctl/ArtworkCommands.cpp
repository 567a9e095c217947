/*
 * Registers the track, rank and artwork subcommands of tavelinctl, each a thin front on the
 * artwork library. track shows how ArtworkTrack::make cleans a title and artist. rank runs the
 * catalog scoring over a saved musicbrainz or apple response file. artwork performs a live lookup
 * through ArtworkRepository and its cache. Options are pulled out of a copy of the arguments with
 * takeOption before positional arguments are counted, and each command prints either text or, with
 * --json, one JSON document.
 */
#include "Command.h"

#include "artwork/ArtworkCatalog.h"
#include "artwork/ArtworkHTTP.h"
#include "artwork/ArtworkRepository.h"
#include "artwork/ArtworkTrack.h"
#include "platform/Clock.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <QCoro/QCoroTask>

namespace Tavelin::Ctl {

namespace {

// Takes "--name VALUE" out of the arguments; nothing when absent, an error when VALUE is missing.
std::optional<QString> takeOption(QStringList &arguments, const QString &name, bool &missingValue)
{
    // Only the first occurrence is taken, so a repeated option stays in the list and the caller
    // counts it as a stray positional argument. Example: ["apple", "f.json", "--title", "X"] finds
    // --title at index 2, returns "X" and leaves ["apple", "f.json"].
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= arguments.size()) {
        // missingValue is only ever set, never cleared, so one flag can collect the result of
        // several calls; the caller must start it at false.
        missingValue = true;
        return std::nullopt;
    }
    const QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
}

void printNull(Invocation &call)
{
    call.out << "null\n";
}

QJsonObject trackObject(const ArtworkTrack &track)
{
    return {{QStringLiteral("title"), track.title()},
            {QStringLiteral("artist"), track.artist()},
            {QStringLiteral("cacheName"), track.cacheName()}};
}

// The track for TITLE [ARTIST], or nothing after saying why on stderr.
std::optional<ArtworkTrack> trackOrExplain(Invocation &call, const QString &title, const QString &artist)
{
    ArtworkTrack::Refusal refusal = ArtworkTrack::Refusal::None;
    // make reports through refusal why it declined, and describe turns that into the printed
    // reason; only stderr is written, so JSON on stdout stays clean.
    std::optional<ArtworkTrack> track = ArtworkTrack::make(title, artist, &refusal);
    if (!track)
        call.err << "no track: " << ArtworkTrack::describe(refusal) << '\n';
    return track;
}

int trackCommand(Invocation &call)
{
    if (call.arguments.isEmpty() || call.arguments.size() > 2) {
        call.err << "usage: tavelinctl track TITLE [ARTIST]\n";
        return UsageError;
    }
    ArtworkTrack::Refusal refusal = ArtworkTrack::Refusal::None;
    const std::optional<ArtworkTrack> track = ArtworkTrack::make(call.arguments.at(0), call.arguments.value(1), &refusal);
    // Unlike rank and artwork, a refused track is an answer here rather than an error: null or the
    // reason goes to stdout and the exit code is still Success.
    if (call.json) {
        if (track)
            call.printJson(QJsonDocument(trackObject(*track)));
        else
            printNull(call);
        return Success;
    }
    if (!track) {
        call.out << "no track: " << ArtworkTrack::describe(refusal) << '\n';
        return Success;
    }
    call.out << "title: " << track->title() << '\n'
             << "artist: " << track->artist() << '\n'
             << "cacheName: " << track->cacheName() << '\n';
    return Success;
}

int rankCommand(Invocation &call)
{
    static const QString usage = QStringLiteral("usage: tavelinctl rank musicbrainz|apple FILE --title T [--artist A]\n");
    QStringList arguments = call.arguments;
    bool missingValue = false;
    // Both options share missingValue, so a dangling --title or --artist ends in the usage
    // message. After both are removed, exactly the catalog name and FILE must remain.
    const std::optional<QString> title = takeOption(arguments, QStringLiteral("--title"), missingValue);
    const std::optional<QString> artist = takeOption(arguments, QStringLiteral("--artist"), missingValue);
    // value(0) yields an empty string when nothing is left, which then fails the catalog check
    // below.
    const QString catalog = arguments.value(0);
    if (missingValue || !title || arguments.size() != 2
        || (catalog != QLatin1String("musicbrainz") && catalog != QLatin1String("apple"))) {
        call.err << usage;
        return UsageError;
    }
    // The file is opened before the track is built, so an unreadable path is reported even when
    // the title would also be refused.
    QFile file(arguments.at(1));
    if (!file.open(QIODevice::ReadOnly)) {
        call.err << "tavelinctl: cannot read " << file.fileName() << '\n';
        return Failure;
    }
    const std::optional<ArtworkTrack> track = trackOrExplain(call, *title, artist.value_or(QString()));
    if (!track)
        return Failure;

    const QByteArray body = file.readAll();
    // Nothing comes back when the body cannot be read as JSON. A parsed body may still yield an
    // empty list, and the two cases are reported differently below.
    const std::optional<QList<ArtworkCandidate>> candidates = catalog == QLatin1String("apple")
        ? ArtworkCatalog::appleCandidates(body, *track)
        : ArtworkCatalog::brainzCandidates(body, *track);
    if (!candidates) {
        call.err << "tavelinctl: " << file.fileName() << " is not JSON\n";
        return Failure;
    }
    if (call.json) {
        QJsonArray rows;
        for (const ArtworkCandidate &candidate : *candidates) {
            rows.append(QJsonObject{{QStringLiteral("imageURL"), candidate.imageURL.toString()},
                                    {QStringLiteral("albumURL"), candidate.albumURL.toString()},
                                    {QStringLiteral("provider"), candidate.provider},
                                    {QStringLiteral("score"), candidate.score}});
        }
        call.printJson(QJsonDocument(rows));
        return Success;
    }
    if (candidates->isEmpty())
        call.out << "no candidates\n";
    for (const ArtworkCandidate &candidate : *candidates) {
        // Scores are printed with four decimals, e.g. 0.8 as 0.8000, then the provider and the two
        // URLs, separated by two spaces.
        call.out << QString::number(candidate.score, 'f', 4) << "  " << candidate.provider << "  "
                 << candidate.imageURL.toString() << "  " << candidate.albumURL.toString() << '\n';
    }
    return Success;
}

bool writeImage(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or a short write leaves any existing file at path as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

int artworkCommand(Invocation &call)
{
    QStringList arguments = call.arguments;
    bool missingValue = false;
    const std::optional<QString> out = takeOption(arguments, QStringLiteral("--out"), missingValue);
    // --out is removed first, so TITLE and an optional ARTIST are all that may remain; without
    // --out the image is only described, not saved.
    if (missingValue || arguments.isEmpty() || arguments.size() > 2) {
        call.err << "usage: tavelinctl artwork TITLE [ARTIST] [--out FILE]\n";
        return UsageError;
    }
    const std::optional<ArtworkTrack> track = trackOrExplain(call, arguments.at(0), arguments.value(1));
    if (!track) {
        if (call.json)
            printNull(call);
        return Failure;
    }

    ArtworkRepository repository(ArtworkRepository::defaultDirectory(),
                                 std::make_shared<ArtworkHTTP>(SystemClock::instance()), SystemClock::instance());
    // waitFor blocks here, running an event loop until the lookup task finishes; an empty result
    // prints null or a message and exits Failure.
    const std::optional<ArtworkMatch> match = QCoro::waitFor(repository.lookup(*track));
    if (!match) {
        if (call.json)
            printNull(call);
        else
            call.out << "no artwork found\n";
        return Failure;
    }
    // The image is written before anything is printed, so a write failure produces no description
    // of the match.
    if (out && !writeImage(*out, match->data)) {
        call.err << "tavelinctl: could not write " << *out << '\n';
        return Failure;
    }
    // Width and height are not carried by the match; they come from decoding the downloaded bytes.
    const QSize size = QImage::fromData(match->data).size();
    if (call.json) {
        QJsonObject object{{QStringLiteral("provider"), match->provider},
                           {QStringLiteral("albumURL"), match->albumURL.toString()},
                           {QStringLiteral("bytes"), match->data.size()},
                           {QStringLiteral("width"), size.width()},
                           {QStringLiteral("height"), size.height()}};
        if (out)
            object.insert(QStringLiteral("out"), *out);
        call.printJson(QJsonDocument(object));
        return Success;
    }
    call.out << "provider: " << match->provider << '\n'
             << "albumURL: " << match->albumURL.toString() << '\n'
             << "image: " << size.width() << " x " << size.height() << " JPEG, " << match->data.size() << " bytes\n";
    if (out)
        call.out << "written to " << *out << '\n';
    return Success;
}

} // namespace

QList<Command> artworkCommands()
{
    // The usage strings double as help lines, padded so their descriptions line up with those of
    // the other subcommands.
    return {
        {QStringLiteral("track"), QStringLiteral("track TITLE [ARTIST]     the cleaned artwork track and its cache name, or why there is none"),
         trackCommand},
        {QStringLiteral("rank"),
         QStringLiteral("rank musicbrainz|apple FILE --title T [--artist A]   rank the covers of a saved catalog response"),
         rankCommand},
        {QStringLiteral("artwork"), QStringLiteral("artwork TITLE [ARTIST] [--out FILE]   look up a cover online (through the cache)"),
         artworkCommand},
    };
}

} // namespace Tavelin::Ctl
