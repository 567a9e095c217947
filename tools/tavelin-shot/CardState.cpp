/*
 * Turns a JSON state file into a CardState, then turns that into the state of a built model. parse
 * type-checks the top-level keys through a Reader, copies the preference keys aside, and hands
 * each section (timer, media, mediaService, codex, overflow) to a reader of its own. Each section
 * reader adds range and presence checks and resolves relative file paths against the state file's
 * folder. The first failure stops parsing with one message naming the JSON key. writePreferences
 * later stores the copied values into a Preferences, and apply drives a Model and ManualClock to
 * the described moment.
 */
#include "CardState.h"

#include "artwork/CoverImage.h"
#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "media/UniversalMedia.h"
#include "overflow/MenuOverflow.h"
#include "platform/ManualClock.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace Tavelin {

namespace {

// Artwork files over 32 MiB get the same message as unreadable ones.
constexpr qint64 MaxArtworkBytes = 32 * 1024 * 1024;

// Reads typed values out of one JSON object and remembers the first key of the wrong type.
class Reader
{
public:
    Reader(const QJsonObject &object, QString prefix)
        : m_object(object)
        , m_prefix(std::move(prefix))
    {
    }

    // Each getter returns nullopt both for a missing key and for one of the wrong type, and only
    // failed() tells the two apart. Callers therefore read every key first and check failed()
    // once.
    std::optional<QString> string(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString())
            return wrong(key, QStringLiteral("a string"));
        return value.toString();
    }

    std::optional<double> number(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return std::nullopt;
        // JSON integers pass too, since QJsonValue holds every number as a double.
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return wrong(key, QStringLiteral("a number"));
        return value.toDouble();
    }

    std::optional<bool> boolean(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool())
            return wrong(key, QStringLiteral("true or false"));
        return value.toBool();
    }

    // A single non-string item fails the whole list.
    std::optional<QStringList> strings(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray())
            return wrong(key, QStringLiteral("a list of strings"));
        QStringList list;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            if (!item.isString())
                return wrong(key, QStringLiteral("a list of strings"));
            list.append(item.toString());
        }
        return list;
    }

    std::optional<QJsonObject> object(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isObject())
            return wrong(key, QStringLiteral("an object"));
        return value.toObject();
    }

    const QString &error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

private:
    // Only the first wrong key is recorded. For example, prefix "media." and key "volume" give
    // "media.volume" must be a number. Later wrong keys still return nullopt but leave the message
    // alone.
    std::nullopt_t wrong(const QString &key, const QString &type)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("\"%1%2\" must be %3").arg(m_prefix, key, type);
        return std::nullopt;
    }

    QJsonObject m_object;
    QString m_prefix;
    QString m_error;
};

// Absolute paths are kept, and relative ones are joined to base, the state file's folder. For
// example, art/cover.png with base /tmp/s becomes /tmp/s/art/cover.png.
QString resolved(const QString &path, const QString &base)
{
    return QDir::isAbsolutePath(path) ? path : QDir(base).filePath(path);
}

// Returns the raw bytes without decoding them. apply decodes the media artwork later.
std::optional<QByteArray> readArtwork(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxArtworkBytes) {
        *error = QStringLiteral("cannot read the artwork file ") + path;
        return std::nullopt;
    }
    return file.readAll();
}

// The source name is written out first, before any check can fail. Defaults: not playing, rate 1,
// both skip buttons on, seeking off. Volume and shuffle stay unset when absent.
std::optional<MediaSnapshot> readMedia(const QJsonObject &object, const QString &base, QString *error,
                                       std::optional<QString> *sourceName)
{
    Reader read(object, QStringLiteral("media."));
    *sourceName = read.string(QStringLiteral("source"));
    MediaSnapshot snapshot;
    snapshot.title = read.string(QStringLiteral("title")).value_or(QString());
    snapshot.artist = read.string(QStringLiteral("artist")).value_or(QString());
    snapshot.bundle = read.string(QStringLiteral("bundle"));
    snapshot.playing = read.boolean(QStringLiteral("playing")).value_or(false);
    snapshot.duration = read.number(QStringLiteral("duration")).value_or(0);
    snapshot.elapsed = read.number(QStringLiteral("elapsed")).value_or(0);
    snapshot.rate = read.number(QStringLiteral("rate")).value_or(1);
    snapshot.canGoNext = read.boolean(QStringLiteral("canGoNext")).value_or(true);
    snapshot.canGoPrevious = read.boolean(QStringLiteral("canGoPrevious")).value_or(true);
    // What the player offers beyond the transport.
    snapshot.canSeek = read.boolean(QStringLiteral("canSeek")).value_or(false);
    snapshot.volume = read.number(QStringLiteral("volume"));
    snapshot.shuffle = read.boolean(QStringLiteral("shuffle"));
    const std::optional<QString> loop = read.string(QStringLiteral("loopStatus"));
    const std::optional<QStringList> players = read.strings(QStringLiteral("players"));
    const std::optional<QString> artwork = read.string(QStringLiteral("artwork"));
    if (read.failed()) {
        *error = read.error();
        return std::nullopt;
    }
    // Range checks come after failed(), so a wrong type is reported before a bad value.
    if (snapshot.volume && (*snapshot.volume < 0 || *snapshot.volume > 1)) {
        *error = QStringLiteral("\"media.volume\" must be between 0 and 1");
        return std::nullopt;
    }
    if (loop) {
        // Exact, case-sensitive names only, e.g. "track" is refused.
        static const QHash<QString, LoopStatus> statuses{{QStringLiteral("None"), LoopStatus::None},
                                                         {QStringLiteral("Playlist"), LoopStatus::Playlist},
                                                         {QStringLiteral("Track"), LoopStatus::Track}};
        if (!statuses.contains(*loop)) {
            *error = QStringLiteral("\"media.loopStatus\" must be None, Playlist or Track");
            return std::nullopt;
        }
        snapshot.loopStatus = statuses.value(*loop);
    }
    // Other players beside this one, by name: the chooser lists them.
    if (players) {
        // With a players list, the shown player takes the fixed id "shown" and heads the list. One
        // entry follows per name, with that name as both id and bundle, no title and not playing,
        // so ["A", "B"] gives three players.
        snapshot.playerId = QStringLiteral("shown");
        snapshot.players.append({snapshot.playerId, snapshot.bundle.value_or(QString()), snapshot.title, snapshot.artist,
                                 snapshot.playing});
        for (const QString &name : *players)
            snapshot.players.append({name, name, QString(), QString(), false});
    }
    // Any error from here on returns nullopt, so the partly built snapshot is dropped.
    if (snapshot.title.isEmpty()) {
        *error = QStringLiteral("\"media.title\" must not be empty");
        return std::nullopt;
    }
    // A source name without a bundle is refused, since StateApplications gives the name only to
    // that bundle.
    if (*sourceName && !snapshot.bundle) {
        *error = QStringLiteral("\"media.source\" names the app of \"media.bundle\", which is missing");
        return std::nullopt;
    }
    if (artwork) {
        // readArtwork sets error itself when it fails.
        snapshot.artwork = readArtwork(resolved(*artwork, base), error);
        if (!snapshot.artwork)
            return std::nullopt;
    }
    return snapshot;
}

// connected defaults to true and findingArtwork to false. The error and provider stay unset when
// absent.
std::optional<UniversalMedia::Preview> readMediaService(const QJsonObject &object, const QString &base,
                                                        QString *error)
{
    Reader read(object, QStringLiteral("mediaService."));
    UniversalMedia::Preview preview;
    preview.connected = read.boolean(QStringLiteral("connected")).value_or(true);
    preview.error = read.string(QStringLiteral("error"));
    preview.findingArtwork = read.boolean(QStringLiteral("findingArtwork")).value_or(false);
    preview.artworkProvider = read.string(QStringLiteral("provider"));
    const std::optional<QString> albumURL = read.string(QStringLiteral("albumURL"));
    const std::optional<QString> artwork = read.string(QStringLiteral("artwork"));
    if (read.failed()) {
        *error = read.error();
        return std::nullopt;
    }
    if (albumURL) {
        // Parsed strictly, then only the http and https schemes are accepted, so an ftp address
        // fails.
        const QUrl url(*albumURL, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
            *error = QStringLiteral("\"mediaService.albumURL\" must be an http or https address");
            return std::nullopt;
        }
        preview.artworkAlbumURL = url;
    }
    if (artwork) {
        preview.artworkData = readArtwork(resolved(*artwork, base), error);
        if (!preview.artworkData)
            return std::nullopt;
    }
    return preview;
}

// Each project must be an object with a string id and name. The path defaults to empty and the
// thread fields stay unset. Messages carry the index, e.g. "codex.projects[2].id".
std::optional<CodexProject> readProject(const QJsonValue &value, int index, QString *error)
{
    const QString prefix = QStringLiteral("codex.projects[%1].").arg(index);
    if (!value.isObject()) {
        *error = QStringLiteral("\"codex.projects[%1]\" must be an object").arg(index);
        return std::nullopt;
    }
    Reader read(value.toObject(), prefix);
    const std::optional<QString> id = read.string(QStringLiteral("id"));
    const std::optional<QString> name = read.string(QStringLiteral("name"));
    CodexProject project;
    project.path = read.string(QStringLiteral("path")).value_or(QString());
    project.threadID = read.string(QStringLiteral("threadID"));
    project.threadTitle = read.string(QStringLiteral("threadTitle"));
    if (read.failed()) {
        *error = read.error();
        return std::nullopt;
    }
    if (!id || !name) {
        *error = QStringLiteral("\"%1id\" and \"%1name\" are required").arg(prefix);
        return std::nullopt;
    }
    project.id = *id;
    project.name = *name;
    return project;
}

// A missing projects key gives an empty list, because an undefined value converts to an empty
// array. The first bad project stops the whole section.
std::optional<CardState::Codex> readCodex(const QJsonObject &object, QString *error)
{
    Reader read(object, QStringLiteral("codex."));
    CardState::Codex codex;
    codex.error = read.string(QStringLiteral("error"));
    const QJsonValue projects = object.value(QStringLiteral("projects"));
    if (read.failed()) {
        *error = read.error();
        return std::nullopt;
    }
    if (!projects.isUndefined() && !projects.isArray()) {
        *error = QStringLiteral("\"codex.projects\" must be a list of projects");
        return std::nullopt;
    }
    const QJsonArray list = projects.toArray();
    for (int index = 0; index < list.size(); ++index) {
        const std::optional<CodexProject> project = readProject(list.at(index), index, error);
        if (!project)
            return std::nullopt;
        codex.projects.append(*project);
    }
    return codex;
}

// Items default to x = index × 40 and width 24, so the third item (index 2) sits at x 80. Ids are
// "preview-" plus the index, which keeps them unique within the list.
std::optional<OverflowItem> readOverflowItem(const QJsonValue &value, int index, const QString &base, QString *error)
{
    const QString where = QStringLiteral("overflow.items[%1].").arg(index);
    if (!value.isObject()) {
        *error = QStringLiteral("\"overflow.items[%1]\" must be an object").arg(index);
        return std::nullopt;
    }
    Reader read(value.toObject(), where);
    OverflowItem item;
    item.title = read.string(QStringLiteral("title")).value_or(QString());
    item.x = read.number(QStringLiteral("x")).value_or(index * 40.0);
    item.width = read.number(QStringLiteral("width")).value_or(24);
    const std::optional<QString> icon = read.string(QStringLiteral("icon"));
    if (read.failed()) {
        *error = read.error();
        return std::nullopt;
    }
    item.id = QStringLiteral("preview-%1").arg(index);
    if (icon) {
        const QString path = resolved(*icon, base);
        // The icon must be a regular file that QImageReader can read. Constructing the QIcon alone
        // would not report a bad file.
        if (!QFileInfo(path).isFile() || !QImageReader(path).canRead()) {
            *error = QStringLiteral("cannot read the icon file ") + path;
            return std::nullopt;
        }
        item.icon = QIcon(path);
    }
    return item;
}

// trusted defaults to true, and enabled and scanning to false.
std::optional<MenuOverflow::Preview> readOverflow(const QJsonObject &object, const QString &base, QString *error)
{
    Reader read(object, QStringLiteral("overflow."));
    MenuOverflow::Preview preview;
    preview.trusted = read.boolean(QStringLiteral("trusted")).value_or(true);
    preview.enabled = read.boolean(QStringLiteral("enabled")).value_or(false);
    preview.scanning = read.boolean(QStringLiteral("scanning")).value_or(false);
    preview.error = read.string(QStringLiteral("error"));
    const QJsonValue items = object.value(QStringLiteral("items"));
    if (read.failed()) {
        *error = read.error();
        return std::nullopt;
    }
    if (!items.isUndefined() && !items.isArray()) {
        *error = QStringLiteral("\"overflow.items\" must be a list of objects");
        return std::nullopt;
    }
    const QJsonArray list = items.toArray();
    for (int index = 0; index < list.size(); ++index) {
        const std::optional<OverflowItem> item = readOverflowItem(list.at(index), index, base, error);
        if (!item)
            return std::nullopt;
        preview.items.append(*item);
    }
    return preview;
}

} // namespace

std::optional<CardState> CardState::parse(const QByteArray &json, const QString &baseDirectory, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Malformed JSON reports the parser's message. Well-formed JSON that is not an object gets its
    // own message.
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError
            ? QStringLiteral("not JSON: ") + parseError.errorString()
            : QStringLiteral("the state must be a JSON object");
        return std::nullopt;
    }
    CardState state;
    state.raw = document.object();
    Reader read(state.raw, QString());

    // Only these preference keys are copied, each after its JSON type is checked. Other top-level
    // keys outside the sections are ignored here, though raw still holds them.
    for (const QString &key : {QStringLiteral("themeID"), QStringLiteral("theme"), QStringLiteral("musicStyle")}) {
        if (const std::optional<QString> value = read.string(key))
            state.preferences.insert(key, *value);
    }
    for (const QString &key : {QStringLiteral("followActivity"), QStringLiteral("ambientMotion")}) {
        if (const std::optional<bool> value = read.boolean(key))
            state.preferences.insert(key, *value);
    }
    if (const std::optional<double> tint = read.number(QStringLiteral("glassTint")))
        state.preferences.insert(QStringLiteral("glassTint"), *tint);
    for (const QString &key : {QStringLiteral("enabledModules"), QStringLiteral("pinnedCodexProjects")}) {
        if (const std::optional<QStringList> list = read.strings(key))
            state.preferences.insert(key, QJsonArray::fromStringList(*list));
    }
    state.selected = read.string(QStringLiteral("selected"));
    const std::optional<QStringList> shelf = read.strings(QStringLiteral("shelf"));
    const std::optional<QJsonObject> timer = read.object(QStringLiteral("timer"));
    const std::optional<QJsonObject> media = read.object(QStringLiteral("media"));
    const std::optional<QJsonObject> mediaService = read.object(QStringLiteral("mediaService"));
    const std::optional<QJsonObject> codex = read.object(QStringLiteral("codex"));
    const std::optional<QJsonObject> overflow = read.object(QStringLiteral("overflow"));
    // Every top-level type error is caught before any section is read. A wrong top-level key is
    // therefore reported ahead of errors inside sections.
    if (read.failed()) {
        *error = read.error();
        return std::nullopt;
    }

    // Shelf paths are resolved and turned into file URLs without checking that they exist.
    for (const QString &path : shelf.value_or(QStringList()))
        state.shelf.append(QUrl::fromLocalFile(resolved(path, baseDirectory)));
    if (timer) {
        Reader readTimer(*timer, QStringLiteral("timer."));
        Timer value;
        // Minutes default to 25 and are truncated, e.g. 2.9 becomes 2. The accepted range is 1 to
        // 1440 minutes, and the elapsed time may be 0 but not negative.
        value.minutes = int(readTimer.number(QStringLiteral("minutes")).value_or(25));
        value.elapsed = readTimer.number(QStringLiteral("elapsed")).value_or(0);
        value.running = readTimer.boolean(QStringLiteral("running")).value_or(false);
        if (readTimer.failed()) {
            *error = readTimer.error();
            return std::nullopt;
        }
        if (value.minutes < 1 || value.minutes > 24 * 60 || value.elapsed < 0) {
            *error = QStringLiteral("\"timer\" wants 1 to 1440 minutes and a positive elapsed time");
            return std::nullopt;
        }
        state.timer = value;
    }
    if (media) {
        // The source name is written straight into the state by readMedia.
        state.media = readMedia(*media, baseDirectory, error, &state.sourceName);
        if (!state.media)
            return std::nullopt;
    }
    if (mediaService) {
        state.mediaService = readMediaService(*mediaService, baseDirectory, error);
        if (!state.mediaService)
            return std::nullopt;
    }
    if (codex) {
        state.codex = readCodex(*codex, error);
        if (!state.codex)
            return std::nullopt;
    }
    if (overflow) {
        state.overflow = readOverflow(*overflow, baseDirectory, error);
        if (!state.overflow)
            return std::nullopt;
    }
    return state;
}

// Each copied value goes through the setter for its JSON type. Arrays, which parse only accepts as
// string lists, go through setStringList.
void CardState::writePreferences(Preferences &preferences) const
{
    for (auto it = this->preferences.constBegin(); it != this->preferences.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isString())
            preferences.setString(it.key(), value.toString());
        else if (value.isBool())
            preferences.setBoolean(it.key(), value.toBool());
        else if (value.isDouble())
            preferences.setNumber(it.key(), value.toDouble());
        else if (value.isArray())
            preferences.setStringList(it.key(), value.toVariant().toStringList());
    }
}

// The timer is started before the clock advances, so the elapsed time counts against it. It is
// then toggled back to paused only when it should not run and the model still reports it running.
// With no elapsed time, it is started only when running is set.
void CardState::apply(Model &model, ManualClock &clock) const
{
    if (timer) {
        model.preset(timer->minutes);
        if (timer->elapsed > 0) {
            model.toggleTimer();
            clock.advance(timer->elapsed);
            if (!timer->running && model.running())
                model.toggleTimer();
        } else if (timer->running) {
            model.toggleTimer();
        }
    }
    if (!shelf.isEmpty())
        model.add(shelf);
    // The mediaService fields form the base preview. The media snapshot goes on top, stamped with
    // the clock's current, fixed time.
    if (media || mediaService) {
        UniversalMedia::Preview preview = mediaService.value_or(UniversalMedia::Preview());
        if (media) {
            preview.snapshot = *media;
            preview.snapshot->timestamp = clock.now();
            // The service shows the player's own artwork when it decodes and nothing else does.
            if (!preview.artworkData && media->artwork && !CoverImage::decode(*media->artwork).isNull())
                preview.artworkData = media->artwork;
        }
        model.media()->showPreview(preview);
    }
    if (codex)
        model.codex()->preview(codex->projects, codex->error);
    if (overflow)
        model.overflow()->showPreview(*overflow);
    // Selection comes last, after every module has been given its content.
    if (selected) {
        model.setManualSelection(true);
        model.setSelected(*selected);
    }
}

} // namespace Tavelin
