#pragma once

#include "ui/visuals/GlassSurface.h"

#include <QWidget>

namespace Tavelin {

class Clock;
class FrameTimeline;

// Shows a GlassSurface filling the widget. While the glow is animated it redraws up to 24
// times a second from wall time; a still surface redraws only when its inputs change.
class GlassSurfaceView : public QWidget
{
    Q_OBJECT
public:
    explicit GlassSurfaceView(Clock &clock, QWidget *parent = nullptr);

    void setSurface(const GlassSurface &surface);
    const GlassSurface &surface() const { return m_surface; }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimeline();

    Clock &m_clock;
    FrameTimeline *m_timeline;
    GlassSurface m_surface;
    GlassLayers m_layers;
};

} // namespace Tavelin
