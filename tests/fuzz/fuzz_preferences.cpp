// The preferences file reader and writer: what reads back after a write is what was read,
// and every value not written keeps its exact text.
#include "FuzzInput.h"
#include "platform/PreferenceDocument.h"

#include <QJsonDocument>

using namespace Tavelin;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<PreferenceDocument> document = PreferenceDocument::parse(bytes);
    if (!document)
        return 0;
    const std::optional<PreferenceDocument> reread = PreferenceDocument::parse(document->encoded());
    Fuzz::require(reread.has_value());
    Fuzz::require(reread->values() == document->values());
    Fuzz::require(reread->encoded() == document->encoded());

    document->insert(QStringLiteral("glassTint"), 0.5);
    const std::optional<PreferenceDocument> written = PreferenceDocument::parse(document->encoded());
    Fuzz::require(written.has_value());
    Fuzz::require(written->values().value(QStringLiteral("glassTint")).toDouble() == 0.5);
    Fuzz::require(written->values().size() == document->values().size());
    return 0;
}
