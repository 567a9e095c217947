/*
 * Turns preference text such as "Meta+Alt+Space" into one key combination, or into a reason it is
 * refused. The text is trimmed, and Super+ is rewritten to Meta+ before Qt parses it as portable
 * text. The parsed sequence must hold exactly one combination. Its key must be known and not a
 * modifier, its modifiers may only be Ctrl, Alt, Meta and Shift, and it needs Ctrl, Alt or Meta
 * unless the key types nothing. Blank text gives neither combination nor problem, which means off.
 */
#include "core/KeyboardShortcut.h"

#include <QKeySequence>
#include <QRegularExpression>

namespace Tavelin {

namespace {

// Shift is not a combining modifier: Shift with a letter still types a character.
constexpr Qt::KeyboardModifiers CombiningModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers AllowedModifiers = CombiningModifiers | Qt::ShiftModifier;

bool isModifierKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Keys that type nothing, so grabbing them alone takes nothing away from other programs.
bool standsAlone(Qt::Key key)
{
    return (key >= Qt::Key_F1 && key <= Qt::Key_F35) || key == Qt::Key_MediaPlay || key == Qt::Key_MediaStop || key == Qt::Key_MediaPrevious
        || key == Qt::Key_MediaNext || key == Qt::Key_MediaPause || key == Qt::Key_MediaTogglePlayPause
        || key == Qt::Key_VolumeDown || key == Qt::Key_VolumeMute || key == Qt::Key_VolumeUp;
}

KeyboardShortcut refused(const QString &text, const QString &reason)
{
    return {std::nullopt, QStringLiteral("'%1' is not a key combination: %2").arg(text, reason)};
}

} // namespace

KeyboardShortcut KeyboardShortcut::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text is off, not an error.
    if (trimmed.isEmpty())
        return {};
    // Linux desktops call the logo key Super; Qt calls it Meta.
    QString portable = trimmed;
    // The word boundary and case-insensitivity turn "super+space" into "Meta+space", but not a
    // "Super+" that ends a longer word.
    portable.replace(QRegularExpression(QStringLiteral("\\bSuper\\+"), QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("Meta+"));
    const QKeySequence sequence = QKeySequence::fromString(portable, QKeySequence::PortableText);
    // "Ctrl+A, Ctrl+B" parses to two combinations and is refused; text Qt cannot read parses to
    // none.
    if (sequence.count() != 1) {
        return refused(trimmed, sequence.isEmpty() ? QStringLiteral("unknown key name")
                                                   : QStringLiteral("only one combination can be grabbed"));
    }
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    if (key == Qt::Key_unknown || key == 0)
        return refused(trimmed, QStringLiteral("unknown key name"));
    if (isModifierKey(key))
        return refused(trimmed, QStringLiteral("it needs a key besides the modifiers"));
    if (combination.keyboardModifiers() & ~AllowedModifiers)
        return refused(trimmed, QStringLiteral("only Ctrl, Alt, Meta and Shift can be combined"));
    // For example, "Shift+A" is refused, while "F5" and "Shift+F5" are accepted because F5 stands
    // alone.
    if (!(combination.keyboardModifiers() & CombiningModifiers) && !standsAlone(key))
        return refused(trimmed, QStringLiteral("it needs Ctrl, Alt or Meta, or the key could no longer be typed"));
    return {combination, {}};
}

} // namespace Tavelin
