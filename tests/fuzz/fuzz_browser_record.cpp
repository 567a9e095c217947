// The companion browser's record decoder and the snapshot it becomes.
#include "FuzzInput.h"
#include "media/BrowserMediaRecord.h"

using namespace Tavelin;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Bytes the decoder rejects are not findings; only decoded records are checked.
    const std::optional<BrowserMediaRecord> record = BrowserMediaRecord::decode(bytes);
    if (!record)
        return 0;
    // A fixed clock makes the validity check give the same answer each time a kept input is
    // replayed.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    if (record->valid(now, true)) {
        const MediaSnapshot snapshot = record->snapshot();
        Fuzz::require(snapshot.title == record->title);
        Fuzz::require(snapshot.timestamp.isValid());
    }
    return 0;
}
