#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace Tavelin {

// The codex:// links that open a chat in the Codex desktop app.
class CodexDeepLink
{
public:
    // "codex://threads/" followed by the thread id as one path segment, whatever the id
    // holds; absent when the id cannot name a chat.
    static std::optional<QUrl> thread(const QString &threadID);
};

} // namespace Tavelin
