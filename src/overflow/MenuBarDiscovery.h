#pragma once

#include "overflow/OverflowItem.h"
#include "platform/AccessibleElement.h"

#include <QList>
#include <QSet>

namespace Tavelin {

// Finds the controls that applications show in the menu bar strip at the top of the
// primary screen by walking their accessibility trees. Touches no shared state, so it
// may run on any thread; every query may block for the owning application's time-out.
//
// Toolkits wrap controls in containers (panels, tool bars, boxes, the windows themselves):
// a container that meets the strip counts as a fresh start, so the depth limit is counted
// from the nearest such container, and one wholly outside the strip is not searched.
class MenuBarDiscovery
{
public:
    static constexpr int MaximumDepth = 3;
    static constexpr int MaximumChildren = 128;
    // However the containers nest, the walk goes no deeper than this below a root.
    static constexpr int MaximumNesting = 32;

    static QList<OverflowItem> discover(const QList<AccessibleApplication> &applications, double screenWidth,
                                        double topLimit);
    // With the tray's status icons: those of other processes are listed too (at the place of
    // the tray's own control for them when the tray names it, else after every placed
    // control), those of ownProcessId never.
    static QList<OverflowItem> discover(const QList<AccessibleApplication> &applications, const AccessibleTray &tray,
                                        qint64 ownProcessId, double screenWidth, double topLimit);

private:
    // A control as the walk found it.
    struct Found
    {
        OverflowItem item;
        qint64 processId = 0; // the process behind the element
        bool named = false;   // titled by the element itself, not by its application
    };
    enum class Placement { Unknown, MeetsStrip, OutsideStrip };

    MenuBarDiscovery(const AccessibleApplication &application, double screenWidth, double topLimit,
                     QSet<QString> &visited, QList<Found> &result);

    static QList<Found> walk(const QList<AccessibleApplication> &applications, double screenWidth, double topLimit);
    static void mergeTray(QList<Found> &found, const AccessibleTray &tray, qint64 ownProcessId, double screenWidth);
    static QList<OverflowItem> sorted(const QList<Found> &found);

    AccessibleElementList roots() const;
    bool liesInStrip(const AccessibleElement &element) const;
    Placement placementOf(const AccessibleElement &element) const;
    void visit(const AccessibleElementPtr &element, const QString &path, int depth, int nesting);
    void evaluateControl(const AccessibleElementPtr &element, const QString &path);
    std::optional<QString> ownTitleOf(const AccessibleElement &element) const;

    const AccessibleApplication &m_application;
    double m_screenWidth;
    double m_topLimit;
    QSet<QString> &m_visited;
    QList<Found> &m_result;
};

} // namespace Tavelin
