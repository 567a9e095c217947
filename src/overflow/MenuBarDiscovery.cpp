#include "overflow/MenuBarDiscovery.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

namespace Names = AccessibleNames;

const QStringList &systemMenuBarOwners()
{
    static const QStringList owners{QStringLiteral("com.apple.controlcenter"), QStringLiteral("com.apple.systemuiserver")};
    return owners;
}

const QStringList &itemRoles()
{
    static const QStringList roles{Names::MenuBarItemRole, Names::ButtonRole, Names::MenuButtonRole};
    return roles;
}

const QStringList &titleAttributes()
{
    static const QStringList attributes{Names::Description, Names::Title, Names::Help};
    return attributes;
}

template<typename T>
std::optional<T> valueAs(const AccessibleValue &value)
{
    if (const T *held = std::get_if<T>(&value))
        return *held;
    return std::nullopt;
}

AccessibleElementList childrenOf(const AccessibleElement &element)
{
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
    QList<OverflowItem> result;
    QSet<QString> visited;
    for (const AccessibleApplication &application : applications) {
        if (!application.element)
            continue;
        MenuBarDiscovery walk(application, screenWidth, topLimit, visited, result);
        const AccessibleElementList roots = walk.roots();
        for (qsizetype index = 0; index < roots.size(); ++index)
            walk.visit(roots.at(index), QString::number(index), 0);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const OverflowItem &a, const OverflowItem &b) { return a.x < b.x; });
    return result;
}

MenuBarDiscovery::MenuBarDiscovery(const AccessibleApplication &application, double screenWidth, double topLimit,
                                   QSet<QString> &visited, QList<OverflowItem> &result)
    : m_application(application)
    , m_screenWidth(screenWidth)
    , m_topLimit(topLimit)
    , m_visited(visited)
    , m_result(result)
{
}

AccessibleElementList MenuBarDiscovery::roots() const
{
    const AccessibleElement &application = *m_application.element;
    AccessibleElementList roots;
    const AccessibleValue extras = application.attribute(Names::ExtrasMenuBar);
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
    return position->y() >= 0 && position->y() + size->height() <= m_topLimit && position->x() < m_screenWidth
        && position->x() + size->width() > 0 && size->width() > 0 && size->height() > 0;
}

void MenuBarDiscovery::visit(const AccessibleElementPtr &element, const QString &path, int depth)
{
    if (depth > MaximumDepth || !element)
        return;
    const QString identity = element->identity();
    if (m_visited.contains(identity))
        return;
    m_visited.insert(identity);

    const QString role = valueAs<QString>(element->attribute(Names::Role)).value_or(QString());
    if (itemRoles().contains(role)) {
        evaluateControl(element, path);
        return;
    }

    const AccessibleElementList children = childrenOf(*element);
    const qsizetype count = std::min<qsizetype>(children.size(), MaximumChildren);
    for (qsizetype index = 0; index < count; ++index)
        visit(children.at(index), path + QLatin1Char('.') + QString::number(index), depth + 1);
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
    if (!actions || !(actions->contains(Names::PressAction) || actions->contains(Names::ShowMenuAction)))
        return;

    const std::optional<QString> identifier = valueAs<QString>(element->attribute(Names::Identifier));
    OverflowItem item;
    item.id = QString::number(m_application.processId) + QLatin1Char('-') + identifier.value_or(path);
    item.title = titleOf(*element);
    item.icon = m_application.icon;
    item.element = element;
    item.x = position->x();
    item.width = size->width();
    m_result.append(item);
}

QString MenuBarDiscovery::titleOf(const AccessibleElement &element) const
{
    for (const QString &attribute : titleAttributes()) {
        const QString title = valueAs<QString>(element.attribute(attribute)).value_or(QString());
        if (!title.isEmpty())
            return title;
    }
    if (m_application.localizedName && !m_application.localizedName->isEmpty())
        return *m_application.localizedName;
    return QStringLiteral("Menu control");
}

} // namespace Tavelin
