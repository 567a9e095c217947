#pragma once

#include <QString>

#include <optional>

namespace Tavelin {

// One project of the Codex desktop app with its most recent local chat.
struct CodexProject
{
    QString id;
    QString name;
    QString path;
    std::optional<QString> threadID;
    std::optional<QString> threadTitle;

    bool operator==(const CodexProject &) const = default;
};

} // namespace Tavelin
