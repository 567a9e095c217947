/*
 * Shows a GlassSurface over the widget's whole rect, keeping its cached rim and body in m_layers
 * between repaints. A FrameTimeline ticking at the glow's frame interval calls update() while it
 * runs. setSurface, show and hide each re-decide through updateTimeline whether it should run.
 */
#include "ui/visuals/GlassSurfaceView.h"

#include "platform/Clock.h"
#include "ui/kit/FrameTimeline.h"

#include <QPainter>

namespace Tavelin {

GlassSurfaceView::GlassSurfaceView(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_timeline(new FrameTimeline(clock, GlassSurface::GlowFrameInterval, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_surface.theme = NotchTheme::all().first();
    connect(m_timeline, &FrameTimeline::tick, this, qOverload<>(&QWidget::update));
}

void GlassSurfaceView::setSurface(const GlassSurface &surface)
{
    m_surface = surface;
    updateTimeline();
    update();
}

bool GlassSurfaceView::isAnimating() const
{
    return m_timeline->isTicking();
}

void GlassSurfaceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The clock's time is turned into seconds since the start of 2001 UTC, the time base the
    // glow's frames are counted in.
    m_surface.paint(painter, rect(), GlassSurface::glowTime(m_clock.now()), m_layers);
}

void GlassSurfaceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimeline();
}

void GlassSurfaceView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimeline();
}

void GlassSurfaceView::updateTimeline()
{
    // The timeline runs only for an animated surface on screen; otherwise repaints come only from
    // setSurface and ordinary widget updates.
    m_timeline->setPaused(!(m_surface.animated && isVisible()));
}

} // namespace Tavelin
