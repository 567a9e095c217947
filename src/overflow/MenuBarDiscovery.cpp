/*
 * Walks each application's accessibility tree from its menu bar roots, collects pressable controls
 * lying in the top strip, merges the tray's status items when asked, and orders the result by x.
 * walk creates one short-lived instance per application, and all instances share a visited set and
 * a result list. visit descends by role and geometry, evaluateControl turns a control into a Found
 * entry, mergeTray reconciles those entries with tray items, and sorted puts placed items first.
 */
#include "overflow/MenuBarDiscovery.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

namespace Names = AccessibleNames;

// Only applications with these bundle identifiers also have their main menu bar and menu bar
// children searched.
const QStringList &systemMenuBarOwners()
{
    static const QStringList owners{QStringLiteral("com.apple.controlcenter"), QStringLiteral("com.apple.systemuiserver")};
    return owners;
}

// Elements with any of these roles count as controls: they are evaluated and never descended into.
const QStringList &itemRoles()
{
    static const QStringList roles{Names::MenuBarItemRole, Names::ButtonRole, Names::MenuButtonRole};
    return roles;
}

// Order matters: the first non-empty of description, title and help becomes the control's own
// title.
const QStringList &titleAttributes()
{
    static const QStringList attributes{Names::Description, Names::Title, Names::Help};
    return attributes;
}

// Yields the variant's alternative of type T, or nothing when the attribute holds another type.
template<typename T>
std::optional<T> valueAs(const AccessibleValue &value)
{
    if (const T *held = std::get_if<T>(&value))
        return *held;
    return std::nullopt;
}

AccessibleElementList childrenOf(const AccessibleElement &element)
{
    // A missing or non-list Children attribute reads as no children.
    return valueAs<AccessibleElementList>(element.attribute(Names::Children)).value_or(AccessibleElementList{});
}

bool isFinite(QPointF point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

QList<OverflowItem> MenuBarDiscovery::discover(const QList<AccessibleApplication> &applications, double screenWidth,
                                               double topLimit)
{
    return sorted(walk(applications, screenWidth, topLimit));
}

QList<OverflowItem> MenuBarDiscovery::discover(const QList<AccessibleApplication> &applications,
                                               const AccessibleTray &tray, qint64 ownProcessId, double screenWidth,
                                               double topLimit)
{
    QList<Found> found = walk(applications, screenWidth, topLimit);
    // Merging before sorting lets matched tray items keep the control's x; unmatched ones, marked
    // without a position, land after every placed item.
    mergeTray(found, tray, ownProcessId, screenWidth);
    return sorted(found);
}

QList<MenuBarDiscovery::Found> MenuBarDiscovery::walk(const QList<AccessibleApplication> &applications,
                                                      double screenWidth, double topLimit)
{
    QList<Found> result;
    // Shared by all applications, so an element reachable from several roots or applications is
    // evaluated once.
    QSet<QString> visited;
    for (const AccessibleApplication &application : applications) {
        if (!application.element)
            continue;
        MenuBarDiscovery walk(application, screenWidth, topLimit, visited, result);
        const AccessibleElementList roots = walk.roots();
        // The root index seeds the path used in the id of controls without an identifier; e.g. the
        // second child of root 0 gets path 0.1.
        for (qsizetype index = 0; index < roots.size(); ++index)
            walk.visit(roots.at(index), QString::number(index), 0, 0);
    }
    return result;
}

void MenuBarDiscovery::mergeTray(QList<Found> &found, const AccessibleTray &tray, qint64 ownProcessId,
                                 double screenWidth)
{
    // The tray's own control for an item, when the tray names it after the item: of the
    // tray's process where that is known.
    const auto controlFor = [&](const AccessibleTrayItem &item) -> qsizetype {
        // An untitled tray item matches no control.
        if (item.title.isEmpty())
            return -1;
        for (qsizetype index = 0; index < found.size(); ++index) {
            const Found &control = found.at(index);
            // The first named control with the same title wins; with hostProcessId 0 the title
            // alone decides.
            if (control.named && control.item.title == item.title
                && (tray.hostProcessId == 0 || control.processId == tray.hostProcessId))
                return index;
        }
        return -1;
    };

    QList<Found> unplaced;
    for (const AccessibleTrayItem &item : tray.items) {
        const qsizetype control = controlFor(item);
        // This process's items are dropped, together with the tray control that stands for them.
        if (item.processId == ownProcessId) {
            if (control >= 0)
                found.removeAt(control);
            continue;
        }
        if (control >= 0) {
            // A matched control keeps its id, title and position and takes the tray item's icon
            // and process.
            found[control].item.icon = item.icon;
            found[control].item.processId = item.processId;
            continue;
        }
        Found entry;
        entry.item.id = QString::number(item.processId) + QLatin1Char('-') + item.key;
        entry.item.title = item.title.isEmpty() ? QStringLiteral("Menu control") : item.title;
        entry.item.icon = item.icon;
        entry.item.element = item.element;
        // Unplaced entries sit at the screen width with positionKnown false, so sorted lists them
        // last, in tray order.
        entry.item.x = screenWidth;
        entry.item.width = 0;
        entry.item.positionKnown = false;
        entry.item.processId = item.processId;
        entry.processId = item.processId;
        entry.named = true;
        unplaced.append(entry);
    }
    // The tray's controls that carry no name of their own stand for its items, which are
    // listed by the items themselves (and include this process's own).
    if (tray.hostProcessId != 0) {
        // Only unnamed controls of the host process go; named ones stay whether or not an item
        // matched them.
        found.removeIf([&](const Found &control) { return !control.named && control.processId == tray.hostProcessId; });
    }
    found += unplaced;
}

QList<OverflowItem> MenuBarDiscovery::sorted(const QList<Found> &found)
{
    QList<OverflowItem> placed;
    QList<OverflowItem> unplaced;
    for (const Found &entry : found)
        (entry.item.positionKnown ? placed : unplaced).append(entry.item);
    // stable_sort keeps placed items with equal x in discovery order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const OverflowItem &a, const OverflowItem &b) { return a.x < b.x; });
    return placed + unplaced;
}

MenuBarDiscovery::MenuBarDiscovery(const AccessibleApplication &application, double screenWidth, double topLimit,
                                   QSet<QString> &visited, QList<Found> &result)
    : m_application(application)
    , m_screenWidth(screenWidth)
    , m_topLimit(topLimit)
    , m_visited(visited)
    , m_result(result)
{
}

AccessibleElementList MenuBarDiscovery::roots() const
{
    // Not checked here: walk skips applications without an element before creating the instance.
    const AccessibleElement &application = *m_application.element;
    AccessibleElementList roots;
    const AccessibleValue extras = application.attribute(Names::ExtrasMenuBar);
    // The attribute may hold a single element, used as is, or a list, filtered by liesInStrip.
    if (const auto element = valueAs<AccessibleElementPtr>(extras); element && *element) {
        roots.append(*element);
    } else if (const auto candidates = valueAs<AccessibleElementList>(extras)) {
        // Desktops whose panels are ordinary applications offer every top-level element;
        // only those inside the menu bar strip play the part of an extras menu bar.
        for (const AccessibleElementPtr &candidate : *candidates) {
            if (candidate && liesInStrip(*candidate))
                roots.append(candidate);
        }
    }

    if (systemMenuBarOwners().contains(m_application.bundleIdentifier)) {
        if (const auto menuBar = valueAs<AccessibleElementPtr>(application.attribute(Names::MenuBar)); menuBar && *menuBar)
            roots.append(*menuBar);
        for (const AccessibleElementPtr &child : childrenOf(application)) {
            if (child && valueAs<QString>(child->attribute(Names::Role)) == Names::MenuBarRole)
                roots.append(child);
        }
    }
    return roots;
}

bool MenuBarDiscovery::liesInStrip(const AccessibleElement &element) const
{
    const auto position = valueAs<QPointF>(element.attribute(Names::Position));
    const auto size = valueAs<QSizeF>(element.attribute(Names::Size));
    if (!position || !size || !isFinite(*position) || !std::isfinite(size->width()) || !std::isfinite(size->height()))
        return false;
    // The element must fit within the strip vertically and overlap it horizontally; e.g. with
    // topLimit 42, an element at y 5 and height 40 fails, because 45 > 42.
    return position->y() >= 0 && position->y() + size->height() <= m_topLimit && position->x() < m_screenWidth
        && position->x() + size->width() > 0 && size->width() > 0 && size->height() > 0;
}

MenuBarDiscovery::Placement MenuBarDiscovery::placementOf(const AccessibleElement &element) const
{
    const auto position = valueAs<QPointF>(element.attribute(Names::Position));
    const auto size = valueAs<QSizeF>(element.attribute(Names::Size));
    // Zero, negative or unreadable extents say nothing about where the element is.
    if (!position || !size || !isFinite(*position) || !std::isfinite(size->width()) || !std::isfinite(size->height())
        || !(size->width() > 0) || !(size->height() > 0))
        return Placement::Unknown;
    // Unlike liesInStrip, any overlap in both directions counts, so a tall window starting at y 0
    // meets the strip.
    const bool meets = position->x() < m_screenWidth && position->x() + size->width() > 0 && position->y() < m_topLimit
        && position->y() + size->height() > 0;
    return meets ? Placement::MeetsStrip : Placement::OutsideStrip;
}

void MenuBarDiscovery::visit(const AccessibleElementPtr &element, const QString &path, int depth, int nesting)
{
    // depth resets at containers in the strip, so nesting is the bound that actually stops deep
    // recursion.
    if (depth > MaximumDepth || nesting > MaximumNesting || !element)
        return;
    const QString identity = element->identity();
    // The element is marked before its role is read, so a control reached again by another path is
    // never evaluated twice.
    if (m_visited.contains(identity))
        return;
    m_visited.insert(identity);

    const QString role = valueAs<QString>(element->attribute(Names::Role)).value_or(QString());
    if (itemRoles().contains(role)) {
        evaluateControl(element, path);
        return;
    }

    int childDepth = depth + 1;
    if (role == Names::GroupRole) {
        switch (placementOf(*element)) {
        case Placement::OutsideStrip:
            return;
        case Placement::MeetsStrip:
            childDepth = 1; // counted from the nearest container in the strip
            break;
        // A group without usable geometry is searched like any other container, and its depth
        // keeps counting.
        case Placement::Unknown:
            break;
        }
    }

    const AccessibleElementList children = childrenOf(*element);
    // Children past MaximumChildren are ignored.
    const qsizetype count = std::min<qsizetype>(children.size(), MaximumChildren);
    for (qsizetype index = 0; index < count; ++index)
        visit(children.at(index), path + QLatin1Char('.') + QString::number(index), childDepth, nesting + 1);
}

void MenuBarDiscovery::evaluateControl(const AccessibleElementPtr &element, const QString &path)
{
    const auto position = valueAs<QPointF>(element->attribute(Names::Position));
    const auto size = valueAs<QSizeF>(element->attribute(Names::Size));
    if (!position || !size)
        return;
    // Comparisons with NaN are false, so unreadable geometry drops out here; an infinite
    // width would poison every later overlap test, so it is refused as well.
    const bool inStrip = position->x() >= 0 && position->x() < m_screenWidth && position->y() >= 0
        && position->y() < m_topLimit && size->width() > 0 && std::isfinite(size->width());
    if (!inStrip)
        return;

    const std::optional<QStringList> actions = element->actionNames();
    // An element whose actions cannot be read is skipped, like one that has neither a press nor a
    // show-menu action.
    if (!actions || !(actions->contains(Names::PressAction) || actions->contains(Names::ShowMenuAction)))
        return;

    const std::optional<QString> identifier = valueAs<QString>(element->attribute(Names::Identifier));
    const std::optional<QString> ownTitle = ownTitleOf(*element);
    Found found;
    // Controls without an identifier get an id based on their tree path, so it changes when their
    // place in the tree changes.
    found.item.id = QString::number(m_application.processId) + QLatin1Char('-') + identifier.value_or(path);
    if (ownTitle)
        found.item.title = *ownTitle;
    else if (m_application.localizedName && !m_application.localizedName->isEmpty())
        found.item.title = *m_application.localizedName;
    else
        found.item.title = QStringLiteral("Menu control");
    found.item.icon = m_application.icon;
    found.item.element = element;
    found.item.x = position->x();
    found.item.width = size->width();
    // The element's own process is used when nonzero, which lets mergeTray recognise the host's
    // controls.
    found.processId = element->processId() != 0 ? element->processId() : m_application.processId;
    found.item.processId = found.processId;
    // mergeTray only matches controls titled by the element itself, not those given the
    // application's name.
    found.named = ownTitle.has_value();
    m_result.append(found);
}

std::optional<QString> MenuBarDiscovery::ownTitleOf(const AccessibleElement &element) const
{
    for (const QString &attribute : titleAttributes()) {
        const QString title = valueAs<QString>(element.attribute(attribute)).value_or(QString());
        if (!title.isEmpty())
            return title;
    }
    return std::nullopt;
}

} // namespace Tavelin
