#pragma once

#include "ui/visuals/CachedLayer.h"

#include <QWidget>

namespace Tavelin {

class CardClockTimer;
class TextLabel;

// The focus page's ring: a faint full circle, the progress arc from the top running clockwise,
// and the countdown with its caption in the middle. A change of progress glides over 0.8 s on
// the card's clock, redrawing only as often as the arc's end moves by a visible step.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    explicit FocusRing(QWidget *parent = nullptr);

    static constexpr double Side = 155;
    static constexpr double LineWidth = 5;
    static constexpr double GlideSeconds = 0.8;
    // The smallest move of the arc's end worth a frame, in points.
    static constexpr double VisibleStep = 0.25;
    // Moves shorter than this jump: gliding them would show nothing.
    static constexpr double MinimumGlide = 1;
    static constexpr int MaxFramesPerSecond = 30;

    // `remaining` of `duration` seconds; glides there unless `animated` is false.
    void setProgress(int remaining, int duration, bool animated);
    void setTime(const QString &time);
    void setCaption(const QString &caption);

    // The fraction drawn now and the one the glide ends at.
    double shownFraction() const { return m_shown; }
    double targetFraction() const { return m_target; }
    bool isGliding() const;

    // The arc of a fraction inside a square of `side`, from the top clockwise.
    static QPainterPath arcPath(double side, double fraction);

    QSize sizeHint() const override { return QSize(int(Side), int(Side)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stopGlide();
    void advanceGlide();

    TextLabel *m_time;
    TextLabel *m_caption;
    double m_shown = 1;
    double m_target = 1;
    double m_glideFrom = 1;
    CardClockTimer *m_timer;
    CachedLayer m_picture;
};

} // namespace Tavelin
