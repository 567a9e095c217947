#pragma once

#include "ui/kit/CardStyle.h"

#include <QAbstractButton>

class QPainterPath;

namespace Tavelin {

// A button of the card. It draws no platform frame: a soft highlight under the pointer, a
// dimmer look while pressed or disabled; subclasses paint their content. Clicks never move the
// focus; Tab reaches it, and Space or Enter press it.
class CardButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CardButton(QWidget *parent = nullptr);

    static constexpr double DisabledOpacity = 0.35;
    static constexpr double PressedOpacity = 0.7;
    static constexpr double HoverOpacity = 0.08;

protected:
    const CardStyle &style() const;
    // How opaque the content is drawn: dimmer while pressed or disabled.
    double contentOpacity() const;
    // Fills `shape` with the hover highlight while the pointer is over an enabled button.
    void paintHoverHighlight(QPainter &painter, const QPainterPath &shape) const;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace Tavelin
