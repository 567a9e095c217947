#pragma once

#include "overflow/OverflowItem.h"
#include "platform/AccessibleElement.h"

#include <QList>
#include <QSet>

namespace Tavelin {

// Finds the controls that applications show in the menu bar strip at the top of the
// primary screen by walking their accessibility trees. Touches no shared state, so it
// may run on any thread; every query may block for the owning application's time-out.
class MenuBarDiscovery
{
public:
    static constexpr int MaximumDepth = 3;
    static constexpr int MaximumChildren = 128;

    static QList<OverflowItem> discover(const QList<AccessibleApplication> &applications, double screenWidth,
                                        double topLimit);

private:
    MenuBarDiscovery(const AccessibleApplication &application, double screenWidth, double topLimit,
                     QSet<QString> &visited, QList<OverflowItem> &result);

    AccessibleElementList roots() const;
    bool liesInStrip(const AccessibleElement &element) const;
    void visit(const AccessibleElementPtr &element, const QString &path, int depth);
    void evaluateControl(const AccessibleElementPtr &element, const QString &path);
    QString titleOf(const AccessibleElement &element) const;

    const AccessibleApplication &m_application;
    double m_screenWidth;
    double m_topLimit;
    QSet<QString> &m_visited;
    QList<OverflowItem> &m_result;
};

} // namespace Tavelin
