#pragma once

#include <QString>

namespace Tavelin {

// Names from outside (files, projects, chats) as the card shows them.
namespace DisplayText {

// The mark that stands where a direction control was.
inline constexpr char16_t ControlMark = u'\uFFFD';

// `name` with each explicit direction control (embeddings, overrides, isolates) shown as
// ControlMark: "\u202Eevil.txt.exe" would otherwise read "exe.txt.live". Right-to-left
// scripts still read right to left; only the controls that force an order are neutralised.
QString neutralised(const QString &name);

} // namespace DisplayText

} // namespace Tavelin
