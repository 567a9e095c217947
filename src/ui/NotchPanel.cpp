/*
 * Sets up the frameless, always-on-top tool window that never takes focus, and keeps its one
 * NotchView filling it.
 */
#include "ui/NotchPanel.h"

#include "ui/NotchView.h"

namespace Tavelin {

NotchPanel::NotchPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                          | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(QStringLiteral("Tavelin"));
    setAccessibleName(QStringLiteral("Tavelin"));
}

void NotchPanel::setView(NotchView *view)
{
    m_view = view;
    // Reparenting makes the panel the view's owner; the view is then sized to the whole panel and
    // shown.
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

void NotchPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // m_view stays null until setView runs.
    if (m_view)
        m_view->setGeometry(rect());
}

} // namespace Tavelin
