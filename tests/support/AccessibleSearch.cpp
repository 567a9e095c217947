/*
 * Searches an accessibility tree by name, depth first. find tests a node's title and then its
 * description, and accepts a match only when frame yields a screen rect. Otherwise it descends
 * into the Children list in order, one level less each time.
 */
#include "AccessibleSearch.h"

namespace Tavelin::Testing {

std::optional<QRect> AccessibleSearch::frame(const AccessibleElementPtr &element)
{
    if (!element)
        return std::nullopt;
    const AccessibleValue position = element->attribute(AccessibleNames::Position);
    const AccessibleValue size = element->attribute(AccessibleNames::Size);
    const QPointF *at = std::get_if<QPointF>(&position);
    const QSizeF *extent = std::get_if<QSizeF>(&size);
    // A missing or wrongly typed position or size gives nothing, and so does an empty size: a 10×0
    // element has no frame.
    if (!at || !extent || extent->isEmpty())
        return std::nullopt;
    return QRectF(*at, *extent).toRect();
}

AccessibleElementPtr AccessibleSearch::find(const AccessibleElementPtr &root, const QString &name, int maxDepth)
{
    // The depth is lowered at each level, so the default of 16 reaches the root and 16 levels
    // below it.
    if (!root || maxDepth < 0)
        return nullptr;
    // The accessible name reaches us as the title or as the description, by platform mapping.
    for (const QString &attribute : {AccessibleNames::Title, AccessibleNames::Description}) {
        const AccessibleValue text = root->attribute(attribute);
        // A named element without a frame is skipped, but its children are still searched.
        if (const QString *value = std::get_if<QString>(&text); value && *value == name && frame(root))
            return root;
    }
    const AccessibleValue children = root->attribute(AccessibleNames::Children);
    if (const AccessibleElementList *list = std::get_if<AccessibleElementList>(&children)) {
        for (const AccessibleElementPtr &child : *list) {
            if (AccessibleElementPtr found = find(child, name, maxDepth - 1))
                return found;
        }
    }
    return nullptr;
}

} // namespace Tavelin::Testing
