#pragma once

#include "ui/kit/CardButton.h"
#include "ui/kit/TextStyle.h"

class QVariantAnimation;

namespace Tavelin {

// A small on/off switch tinted with the theme colour, with an optional text before it. Without
// a visible text, the accessible name still says what it switches.
class MiniSwitch : public CardButton
{
    Q_OBJECT
public:
    explicit MiniSwitch(const QString &text = QString(), QWidget *parent = nullptr);

    static constexpr QSizeF TrackSize{26, 15};

    void setTextStyle(const TextStyle &style);
    // The knob's place, 0 off … 1 on, as drawn now.
    double knob() const { return m_knob; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void moveKnob();
    QRectF trackRect() const;

    TextStyle m_style = TextStyle::of(10);
    double m_knob = 0;
    QVariantAnimation *m_animation;
};

} // namespace Tavelin
