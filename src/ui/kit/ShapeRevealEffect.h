#pragma once

#include <QGraphicsEffect>
#include <QPainterPath>

namespace Tavelin {

// Draws a widget faded and cut to a shape: content that appears with its container while the
// container grows stays inside the container's outline at every frame.
class ShapeRevealEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    using QGraphicsEffect::QGraphicsEffect;

    // In the widget's coordinates; an empty path shows nothing.
    void setShape(const QPainterPath &shape);
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

protected:
    void draw(QPainter *painter) override;

private:
    QPainterPath m_shape;
    double m_opacity = 1;
};

} // namespace Tavelin
