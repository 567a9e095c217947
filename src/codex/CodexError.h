#pragma once

#include <QString>

namespace Tavelin {

// A failure of the Codex database reader: domain "Codex", a code and the text to show.
struct CodexError
{
    enum Code {
        CannotOpen = 1, // missing, not a regular file, not a database, corrupt or unreadable
        Unsupported = 2, // the query cannot be prepared against this schema
        Busy = 3, // locked or busy beyond the time-out: a refresh may succeed
    };

    static QString domain() { return QStringLiteral("Codex"); }

    static CodexError cannotOpen()
    {
        return {CannotOpen, QStringLiteral("Codex\u2019s local project database could not be opened.")};
    }
    static CodexError unsupported() { return {Unsupported, QStringLiteral("This Codex database version is not supported.")}; }
    static CodexError busy() { return {Busy, QStringLiteral("Codex is busy. Please refresh.")}; }

    Code code;
    QString message;

    bool operator==(const CodexError &) const = default;
};

} // namespace Tavelin
