// The now-playing stream's line parser: any bytes yield a snapshot or nothing.
#include "FuzzApplication.h"
#include "FuzzInput.h"
#include "media/MediaSnapshot.h"

using namespace Tavelin;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A fixed "now" means a kept input parses the same way on every replay.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const std::optional<MediaSnapshot> snapshot =
        MediaSnapshot::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), now);
    if (snapshot) {
        // Every snapshot the parser returns must have a title, a non-negative rate and a valid
        // timestamp.
        Fuzz::require(!snapshot->title.isEmpty());
        Fuzz::require(snapshot->rate >= 0);
        Fuzz::require(snapshot->timestamp.isValid());
    }
    // Timestamps alone, through the same rule.
    if (size < 64) {
        // Only inputs shorter than 64 bytes are also tried as a bare timestamp.
        const std::optional<QDateTime> time =
            MediaSnapshot::parseTimestamp(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
        // nullopt is allowed, but any time that is returned must be valid.
        Fuzz::require(!time || time->isValid());
    }
    return 0;
}
