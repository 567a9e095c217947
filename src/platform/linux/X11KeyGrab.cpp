/*
 * Grabs one key combination on the root window over a private xcb connection and emits pressed()
 * when it is typed. grab() drops any earlier grab, turns the Qt key into a keysym and then into
 * every keycode that produces it, and reads the modifier map to learn which ModN bits carry Alt,
 * the logo key and the lock keys. It then grabs every keycode under every mix of lock bits; if any
 * single grab fails, all of them are undone. A socket notifier drives readEvents(), which filters
 * out auto-repeat and refreshes the keysym table on a mapping change, so the owner can grab again.
 */
#include "platform/linux/X11KeyGrab.h"

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Keysyms.h"

#include <QKeySequence>
#include <QSocketNotifier>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace Tavelin {

namespace {

// Number of keysym columns of each keycode that readModifiers() searches for a modifier's keysym.
constexpr int KeysymColumns = 4;

QString keyName(QKeyCombination combination)
{
    return QKeySequence(combination).toString(QKeySequence::PortableText);
}

// Every combination of the lock modifiers, so the shortcut works with Caps Lock or Num Lock on.
QList<uint16_t> lockCombinations(const QList<uint16_t> &locks)
{
    // Starts from no lock and doubles the list for each lock: locks {Lock, Mod2} give 0, Lock,
    // Mod2 and Lock|Mod2.
    QList<uint16_t> combinations{0};
    for (const uint16_t lock : locks) {
        const qsizetype count = combinations.size();
        for (qsizetype i = 0; i < count; ++i)
            combinations.append(combinations.at(i) | lock);
    }
    return combinations;
}

} // namespace

X11KeyGrab::X11KeyGrab(QObject *parent)
    : QObject(parent)
{
}

X11KeyGrab::~X11KeyGrab()
{
    release();
    delete m_notifier;
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11KeyGrab::connect()
{
    // An earlier connection is reused; a broken one makes every later grab fail instead of
    // reconnecting.
    if (m_connection)
        return !xcb_connection_has_error(m_connection);
    const X11::PrivateConnection own = X11::connectPrivately();
    if (!own.connection)
        return false;
    m_connection = own.connection;
    m_root = own.root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    // The notifier has no parent; the destructor deletes it before the connection is closed.
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &X11KeyGrab::readEvents);
    // A missing root or keysym table counts as failure, though the connection is kept.
    return m_root && m_symbols;
}

QString X11KeyGrab::grab(QKeyCombination combination)
{
    // The old grabs go before anything can fail, so a failed grab() leaves nothing grabbed but
    // still remembers the combination for keymapChanged().
    ungrabAll();
    m_combination = combination;
    if (!connect())
        return QStringLiteral("no X11 display to grab keys on");
    const std::optional<uint32_t> keysym = X11::keysymForKey(combination.key());
    if (!keysym)
        return QStringLiteral("%1 names a key that cannot be grabbed on X11").arg(keyName(combination));

    QList<uint8_t> keycodes;
    X11::Reply<xcb_keycode_t> found(xcb_key_symbols_get_keycode(m_symbols, *keysym));
    // The returned list ends with XCB_NO_SYMBOL; a keysym that several keys produce yields several
    // keycodes, and each one is grabbed.
    for (const xcb_keycode_t *keycode = found.get(); keycode && *keycode != XCB_NO_SYMBOL; ++keycode)
        keycodes.append(*keycode);
    if (keycodes.isEmpty())
        return QStringLiteral("no key of this keyboard makes %1").arg(keyName(combination));

    const Modifiers map = readModifiers();
    const std::optional<uint16_t> modifiers = modifierMask(combination.keyboardModifiers(), map);
    if (!modifiers)
        return QStringLiteral("this keyboard has no modifier for %1").arg(keyName(combination));
    const QString problem = grabKeycodes(keycodes, *modifiers, map);
    // Replies waited for above may have queued events the socket will not announce again.
    QMetaObject::invokeMethod(this, &X11KeyGrab::readEvents, Qt::QueuedConnection);
    return problem;
}

QString X11KeyGrab::grabKeycodes(const QList<uint8_t> &keycodes, uint16_t modifiers, const Modifiers &map)
{
    QList<xcb_void_cookie_t> cookies;
    for (const uint8_t keycode : keycodes) {
        // Ctrl+Alt+T with Alt on Mod1 and locks {Lock, Mod2} grabs each keycode under Control|Mod1
        // alone, with Lock, with Mod2 and with both: four grabs per keycode.
        for (const uint16_t locks : lockCombinations(map.locks)) {
            const uint16_t mask = modifiers | locks;
            cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, mask, keycode, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC));
            // Recorded before the outcome is known, so ungrabAll() can undo whichever grabs did
            // succeed.
            m_grabs.append({keycode, mask});
        }
    }
    bool held = false;
    bool failed = false;
    // Each check waits for its reply; BadAccess means another client already holds that key with
    // that mask.
    for (const xcb_void_cookie_t cookie : cookies) {
        X11::Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        if (error) {
            failed = true;
            held = held || error->error_code == XCB_ACCESS;
        }
    }
    if (!failed)
        return {};
    ungrabAll();
    const QString name = keyName(*m_combination);
    return held ? QStringLiteral("%1 is taken by another program").arg(name)
                : QStringLiteral("the X server refused to grab %1").arg(name);
}

void X11KeyGrab::release()
{
    m_combination.reset();
    ungrabAll();
}

void X11KeyGrab::ungrabAll()
{
    if (m_grabs.isEmpty())
        return;
    for (const Grab &grab : std::as_const(m_grabs))
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers);
    // A round trip: once we return the server has let go, so another client can take it.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_grabs.clear();
}

X11KeyGrab::Modifiers X11KeyGrab::readModifiers() const
{
    // Which of Mod1…Mod5 carries Alt, the logo key and the lock keys depends on the keymap.
    Modifiers map;
    // The Lock bit itself always counts as a lock.
    map.locks.append(XCB_MOD_MASK_LOCK);
    X11::Reply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (reply) {
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
        const int perModifier = reply->keycodes_per_modifier;
        // The eight rows are Shift, Lock, Control and Mod1 to Mod5 in that order, and a row's bit
        // is 1 shifted by its index.
        for (int modifier = 0; modifier < 8; ++modifier) {
            const uint16_t mask = uint16_t(1u << modifier);
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                // A keycode of 0 fills an unused slot in the row.
                for (int column = 0; keycode && column < KeysymColumns; ++column) {
                    switch (X11::modifierRole(xcb_key_symbols_get_keysym(m_symbols, keycode, column))) {
                    case X11::ModifierRole::Alt:
                        // When several rows carry Alt, the first one found wins.
                        map.alt = map.alt ? map.alt : mask;
                        break;
                    case X11::ModifierRole::Meta:
                        map.meta = map.meta ? map.meta : mask;
                        break;
                    case X11::ModifierRole::NumLock:
                    case X11::ModifierRole::ScrollLock:
                        if (!map.locks.contains(mask))
                            map.locks.append(mask);
                        break;
                    case X11::ModifierRole::None:
                        break;
                    }
                }
            }
        }
    }
    // A bit that also carries Alt or the logo key is dropped from the locks, so grabbing it as a
    // lock does not also make the shortcut fire with that modifier held.
    map.locks.removeIf([&map](uint16_t lock) { return lock == map.alt || lock == map.meta; });
    return map;
}

std::optional<uint16_t> X11KeyGrab::modifierMask(Qt::KeyboardModifiers modifiers, const Modifiers &map) const
{
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    // Alt or Meta with no bit in this keymap makes the combination ungrabbable, rather than
    // grabbing it without that modifier.
    if (modifiers & Qt::AltModifier) {
        if (!map.alt)
            return std::nullopt;
        mask |= map.alt;
    }
    if (modifiers & Qt::MetaModifier) {
        if (!map.meta)
            return std::nullopt;
        mask |= map.meta;
    }
    return mask;
}

void X11KeyGrab::readEvents()
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handleEvent(event);
        std::free(event);
    }
    // A broken connection keeps the socket readable, so the notifier is switched off to stop it
    // firing forever.
    if (xcb_connection_has_error(m_connection) && m_notifier)
        m_notifier->setEnabled(false);
}

void X11KeyGrab::handleEvent(const void *data)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(data);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: {
        const auto *press = static_cast<const xcb_key_press_event_t *>(data);
        // X reports auto-repeat as a release and a press with the same timestamp; any press
        // forgets the release, so only the press right after it can count as a repeat.
        const bool repeat = press->detail == m_releasedKey && press->time == m_releasedAt;
        m_releasedKey = 0;
        // Presses queued before the grabs were dropped emit nothing once no grab is held.
        if (!repeat && isGrabbed())
            Q_EMIT pressed();
        break;
    }
    case XCB_KEY_RELEASE: {
        const auto *release = static_cast<const xcb_key_release_event_t *>(data);
        m_releasedKey = release->detail;
        m_releasedAt = release->time;
        break;
    }
    case XCB_MAPPING_NOTIFY: {
        // Another keymap can move the key to another keycode or Alt to another modifier.
        auto *mapping = static_cast<xcb_mapping_notify_event_t *>(const_cast<void *>(data));
        xcb_refresh_keyboard_mapping(m_symbols, mapping);
        // The owner is asked to grab again only while a combination is wanted, even if its last
        // grab failed.
        if (m_combination)
            Q_EMIT keymapChanged();
        break;
    }
    default:
        break;
    }
}

} // namespace Tavelin
