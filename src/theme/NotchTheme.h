#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace Tavelin {

// One colour theme of the card: two accents, the ambient-glow pattern and the spring
// that opens and closes the card.
struct NotchTheme
{
    QString id;
    QString name;
    QString subtitle;
    QColor primary;
    QColor secondary;
    int motion = 0;
    double response = 0;
    double damping = 0;

    bool operator==(const NotchTheme &other) const { return id == other.id; }

    // The fixed catalog, in gallery order.
    static const QList<NotchTheme> &all();
    // The theme with exactly this id; the first theme of the catalog when none has it.
    static const NotchTheme &lookup(const QString &id);
};

} // namespace Tavelin
