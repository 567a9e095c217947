#include "codex/CodexDeepLink.h"

namespace Tavelin {

namespace {

const QString ThreadPrefix = QStringLiteral("codex://threads/");

// Besides the unreserved characters (never encoded) a path segment may hold these as they
// are; everything else, "/", "?", "#", "%" and spaces among them, is percent-encoded.
const QByteArray SegmentCharacters = QByteArrayLiteral("!$&'()*+,;=:@");

} // namespace

std::optional<QUrl> CodexDeepLink::thread(const QString &threadID)
{
    // An empty id names no chat, and "." or ".." would be resolved as a step out of the
    // threads path rather than read as a thread.
    if (threadID.isEmpty() || threadID == QLatin1String(".") || threadID == QLatin1String(".."))
        return std::nullopt;
    const QByteArray segment = QUrl::toPercentEncoding(threadID, SegmentCharacters);
    const QUrl link(ThreadPrefix + QString::fromLatin1(segment), QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    return link;
}

} // namespace Tavelin
