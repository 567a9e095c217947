#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>

#include <cstdint>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;
struct _XCBKeySymbols;

namespace Tavelin {

// A global keyboard shortcut: a passive grab of one key combination on the X root window,
// whichever lock keys (Caps Lock, Num Lock, Scroll Lock) are on. It uses a connection of its
// own, so the presses reach it whatever the toolkit does with its own connection.
class X11KeyGrab : public QObject
{
    Q_OBJECT
public:
    explicit X11KeyGrab(QObject *parent = nullptr);
    ~X11KeyGrab() override;

    // Grabs `combination` in place of the current one (and keeps trying it again after keymap
    // changes until released). Returns why it could not (another
    // program holds it, no key makes it, no X server); empty when it is in effect.
    QString grab(QKeyCombination combination);
    void release();
    bool isGrabbed() const { return !m_grabs.isEmpty(); }

Q_SIGNALS:
    // The combination was pressed (auto-repeat of a held key does not count).
    void pressed();
    // The keyboard mapping changed: grab the combination again, its keys may have moved.
    void keymapChanged();

private:
    struct Modifiers
    {
        uint16_t alt = 0;
        uint16_t meta = 0;
        QList<uint16_t> locks;
    };
    struct Grab
    {
        uint8_t keycode;
        uint16_t modifiers;
    };

    bool connect();
    void ungrabAll();
    Modifiers readModifiers() const;
    std::optional<uint16_t> modifierMask(Qt::KeyboardModifiers modifiers, const Modifiers &map) const;
    QString grabKeycodes(const QList<uint8_t> &keycodes, uint16_t modifiers, const Modifiers &map);
    void readEvents();
    void handleEvent(const void *event);

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    _XCBKeySymbols *m_symbols = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    std::optional<QKeyCombination> m_combination;
    QList<Grab> m_grabs;
    // The last release of a grabbed key: a press with the same time is auto-repeat.
    uint8_t m_releasedKey = 0;
    uint32_t m_releasedAt = 0;
};

} // namespace Tavelin
