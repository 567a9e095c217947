#include "platform/linux/X11Keysyms.h"

#include <QHash>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace Tavelin::X11 {

namespace {

const QHash<int, uint32_t> &specialKeys()
{
    static const QHash<int, uint32_t> table = {
        {Qt::Key_Escape, XKB_KEY_Escape},
        {Qt::Key_Tab, XKB_KEY_Tab},
        {Qt::Key_Backspace, XKB_KEY_BackSpace},
        {Qt::Key_Return, XKB_KEY_Return},
        {Qt::Key_Enter, XKB_KEY_KP_Enter},
        {Qt::Key_Insert, XKB_KEY_Insert},
        {Qt::Key_Delete, XKB_KEY_Delete},
        {Qt::Key_Pause, XKB_KEY_Pause},
        {Qt::Key_Print, XKB_KEY_Print},
        {Qt::Key_SysReq, XKB_KEY_Sys_Req},
        {Qt::Key_Home, XKB_KEY_Home},
        {Qt::Key_End, XKB_KEY_End},
        {Qt::Key_Left, XKB_KEY_Left},
        {Qt::Key_Up, XKB_KEY_Up},
        {Qt::Key_Right, XKB_KEY_Right},
        {Qt::Key_Down, XKB_KEY_Down},
        {Qt::Key_PageUp, XKB_KEY_Prior},
        {Qt::Key_PageDown, XKB_KEY_Next},
        {Qt::Key_Menu, XKB_KEY_Menu},
        {Qt::Key_MediaPlay, XKB_KEY_XF86AudioPlay},
        {Qt::Key_MediaTogglePlayPause, XKB_KEY_XF86AudioPlay},
        {Qt::Key_MediaPause, XKB_KEY_XF86AudioPause},
        {Qt::Key_MediaStop, XKB_KEY_XF86AudioStop},
        {Qt::Key_MediaPrevious, XKB_KEY_XF86AudioPrev},
        {Qt::Key_MediaNext, XKB_KEY_XF86AudioNext},
        {Qt::Key_VolumeDown, XKB_KEY_XF86AudioLowerVolume},
        {Qt::Key_VolumeUp, XKB_KEY_XF86AudioRaiseVolume},
        {Qt::Key_VolumeMute, XKB_KEY_XF86AudioMute},
    };
    return table;
}

} // namespace

std::optional<uint32_t> keysymForKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return uint32_t(qtKey - Qt::Key_A + XKB_KEY_a);
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_ydiaeresis) {
        // Latin-1 keysyms equal their code; Qt names accented letters by their capital.
        if (qtKey >= Qt::Key_Agrave && qtKey <= Qt::Key_THORN && qtKey != Qt::Key_multiply)
            return uint32_t(qtKey + 0x20);
        return uint32_t(qtKey);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return uint32_t(qtKey - Qt::Key_F1 + XKB_KEY_F1);
    const auto found = specialKeys().constFind(qtKey);
    if (found == specialKeys().constEnd())
        return std::nullopt;
    return *found;
}

ModifierRole modifierRole(uint32_t keysym)
{
    switch (keysym) {
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
        return ModifierRole::Alt;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
        return ModifierRole::Meta;
    case XKB_KEY_Num_Lock:
        return ModifierRole::NumLock;
    case XKB_KEY_Scroll_Lock:
        return ModifierRole::ScrollLock;
    default:
        return ModifierRole::None;
    }
}

} // namespace Tavelin::X11
