#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace Tavelin::X11 {

// The X keysym that a Qt key names: Latin-1 keys by their code (letters lower case),
// function, editing, navigation and media keys through a table.
std::optional<uint32_t> keysymForKey(int qtKey);

// The keysym classes that a modifier key belongs to, for reading the server's modifier map.
enum class ModifierRole { None, Alt, Meta, NumLock, ScrollLock };
ModifierRole modifierRole(uint32_t keysym);

} // namespace Tavelin::X11
