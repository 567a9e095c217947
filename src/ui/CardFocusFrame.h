#pragma once

#include <QPointer>
#include <QWidget>

namespace Tavelin {

// The ring around the card's control that has the keyboard. Controls paint no focus of their
// own: this one frame, laid over the card's column, follows whichever of them has it while the
// card's window is active, and shows nothing otherwise.
class CardFocusFrame : public QWidget
{
    Q_OBJECT
public:
    explicit CardFocusFrame(QWidget *column);

    // The control the ring is around, if shown.
    QWidget *target() const { return isVisible() ? m_target.data() : nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *focused);
    void place();
    void watch(QWidget *widget, bool on);

    QPointer<QWidget> m_target;
};

} // namespace Tavelin
