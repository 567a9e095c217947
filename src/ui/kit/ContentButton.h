#pragma once

#include "ui/kit/CardButton.h"

namespace Tavelin {

// A plain button whose label is made of other controls: a symbol tile, texts and a symbol, as
// in a list row. The controls inside let the pointer through, so a press anywhere on the label
// presses the button; the button draws the hover and press highlights behind them.
class ContentButton : public CardButton
{
    Q_OBJECT
public:
    explicit ContentButton(double radius, QWidget *parent = nullptr);

    static constexpr double PressedHighlightOpacity = 0.12;

protected:
    void paintEvent(QPaintEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    double m_radius;
};

} // namespace Tavelin
