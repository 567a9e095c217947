#pragma once

#include <QKeyCombination>
#include <QString>

#include <optional>

namespace Tavelin {

// A key combination written as Qt's portable key-sequence text ("Meta+Alt+Space"), the form
// the toggleShortcut preference stores.
struct KeyboardShortcut
{
    // The combination, or why the text names none. Empty text (only blanks) is "off": neither
    // a combination nor a problem.
    std::optional<QKeyCombination> combination;
    QString problem;

    static KeyboardShortcut parse(const QString &text);
    bool isOff() const { return !combination && problem.isEmpty(); }
};

} // namespace Tavelin
