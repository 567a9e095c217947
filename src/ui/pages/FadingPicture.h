#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace Tavelin {

// A still picture of a widget laid over it that fades away, easing in and out: the widget
// seems to cross-fade from how it looked to how it looks now. Ignores the pointer.
class FadingPicture : public QWidget
{
    Q_OBJECT
public:
    explicit FadingPicture(QWidget *parent = nullptr);

    // Takes a picture of `widget` as it is drawn now and covers it with that picture. Call
    // fadeOut() once the widget has changed.
    void cover(QWidget *widget);
    void fadeOut(int milliseconds);
    bool isFading() const;
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPixmap m_picture;
    double m_opacity = 1;
    QVariantAnimation *m_animation;
};

} // namespace Tavelin
