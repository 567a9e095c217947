// The adapter's mapping from a player's MPRIS metadata to a stream line: whatever a player
// reports, the line is one JSON object that the app's parser reads back.
#include "FuzzInput.h"
#include "MprisPlayerState.h"
#include "NowPlayingLine.h"
#include "media/MediaSnapshot.h"

#include <QJsonDocument>
#include <QVariantMap>

#include <cstring>

using namespace Tavelin;
using Tavelin::Adapter::MprisPlayerState;

namespace {

// The same field sent as each of the types players use for it.
QVariant typed(Fuzz::FuzzInput &input)
{
    // The field is read before its selector byte. Once the input is used up, byte() returns 0, so
    // the field is then read as a signed integer.
    const QByteArray text = input.field();
    // The selector byte modulo 5 picks the type. For example, byte 7 gives 2, a double; bytes 4, 9
    // and 14 keep the text as a string.
    switch (input.byte() % 5) {
    case 0:
        return text.toLongLong();
    case 1:
        return text.toULongLong();
    case 2:
        return text.toDouble();
    case 3: {
        double raw = 0;
        // leftJustified pads a short field with NULs to eight bytes and, with truncation on, cuts
        // a long one to eight, so memcpy always has exactly sizeof raw bytes to read.
        std::memcpy(&raw, text.leftJustified(sizeof raw, '\0', true).constData(), sizeof raw);
        return raw; // any bit pattern: NaN, infinities, denormals
    }
    default:
        return QString::fromUtf8(text);
    }
}

// An odd selector byte sends one string. Otherwise byte 0x01 separates list items, because a NUL
// would end the field.
QVariant artists(Fuzz::FuzzInput &input)
{
    const QByteArray text = input.field();
    if (input.byte() % 2)
        return QString::fromUtf8(text);
    QStringList list;
    for (const QByteArray &part : text.split('\x01'))
        list.append(QString::fromUtf8(part));
    return list;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::FuzzInput input(data, size);
    // Items of a braced list are evaluated left to right, so fields are always read in the order
    // written here, and the properties map takes its fields in the same way.
    QVariantMap metadata{{QStringLiteral("xesam:title"), input.text()},
                         {QStringLiteral("xesam:artist"), artists(input)},
                         {QStringLiteral("xesam:album"), input.text()},
                         {QStringLiteral("mpris:length"), typed(input)},
                         {QStringLiteral("mpris:artUrl"), input.text()}};
    const QVariantMap properties{{QStringLiteral("Metadata"), metadata},
                                 {QStringLiteral("PlaybackStatus"), input.text()},
                                 {QStringLiteral("Rate"), typed(input)},
                                 {QStringLiteral("Position"), typed(input)}};
    MprisPlayerState player;
    player.busName = QStringLiteral("org.mpris.MediaPlayer2.") + input.text();
    player.desktopEntry = input.text();
    // The remainder keeps the clock strictly within ±2^45 ms (about 1115 years), so subtracting up
    // to 255000 ms below stays far inside qint64.
    const qint64 nowMs = input.field().toLongLong() % (qint64(1) << 45);
    // The properties' sampling time lies one selector byte of seconds before nowMs; for example,
    // byte 3 makes them 3000 ms old.
    player.applyPlayerProperties(properties, nowMs - (input.byte() * 1000));

    // rest() takes every remaining byte, so the artwork must be the last thing read from the
    // input.
    const std::optional<QByteArray> artwork = input.byte() % 2 ? std::optional<QByteArray>(input.rest()) : std::nullopt;
    const QByteArray line = Adapter::NowPlayingLine::build(&player, nowMs, artwork);
    Fuzz::require(!line.contains('\n'));
    Fuzz::require(QJsonDocument::fromJson(line).isObject());
    const std::optional<MediaSnapshot> snapshot = MediaSnapshot::parse(line, QDateTime::currentDateTimeUtc());
    // A snapshot must come back exactly when the player ended up with a title, and it must carry
    // that title.
    Fuzz::require(snapshot.has_value() == !player.title.isEmpty());
    if (snapshot)
        Fuzz::require(snapshot->title == player.title);
    return 0;
}
