#pragma once

#include "codex/CodexProject.h"

#include <QTest>

namespace Tavelin {

// Readable QCOMPARE failures for project lists, and their ids.
inline char *toString(const CodexProject &project)
{
    const auto optional = [](const std::optional<QString> &text) {
        return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("absent");
    };
    const QString description = QStringLiteral("{id \"%1\", name \"%2\", path \"%3\", thread %4, title %5}")
                                    .arg(project.id, project.name, project.path, optional(project.threadID),
                                         optional(project.threadTitle));
    return QTest::toString(description);
}

// The ids of a list of projects, in order: what tests of the list's order compare.
inline QStringList idsOf(const QList<CodexProject> &projects)
{
    QStringList ids;
    for (const CodexProject &project : projects)
        ids.append(project.id);
    return ids;
}

} // namespace Tavelin
