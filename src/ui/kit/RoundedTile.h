#pragma once

#include "ui/kit/CardStyle.h"

#include <QWidget>

#include <optional>

namespace Tavelin {

// A rounded rectangle of one tone behind other content: rows, tiles, the drop zone, and (with
// a radius of half its side) a dot. Give it a layout to hold its content.
class RoundedTile : public QWidget
{
    Q_OBJECT
public:
    RoundedTile(double radius, Tone tone, double opacity, QWidget *parent = nullptr);

    void setFill(Tone tone, double opacity);
    void setRadius(double radius);
    Tone tone() const { return m_tone; }
    double opacity() const { return m_opacity; }
    // A dashed rim inside the edge instead of (or besides) the fill.
    void setDashedBorder(Tone tone, double opacity, double on, double off);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    Tone m_tone;
    double m_opacity;
    struct Dash
    {
        Tone tone;
        double opacity;
        double on;
        double off;
    };
    std::optional<Dash> m_dash;
};

} // namespace Tavelin
