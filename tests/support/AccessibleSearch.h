#pragma once

#include "platform/AccessibleElement.h"

#include <QRect>

#include <optional>

namespace Tavelin::Testing {

// Finds the controls of another application through its accessibility tree, as a screen
// reader would: by accessible name.
class AccessibleSearch
{
public:
    // The first element named `name` with an on-screen frame, below `root`.
    static AccessibleElementPtr find(const AccessibleElementPtr &root, const QString &name, int maxDepth = 16);
    // Where the element is on screen; nothing when it reports no area.
    static std::optional<QRect> frame(const AccessibleElementPtr &element);
};

} // namespace Tavelin::Testing
