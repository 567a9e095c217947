/*
 * Lays a snapshot of another widget over it and fades the snapshot away. cover() takes the picture
 * and shows it fully opaque, and fadeOut() runs the animation from 1 to 0. Each value of the
 * animation sets m_opacity and repaints. When the fade finishes, the overlay hides, and hiding
 * releases the picture.
 */
#include "ui/pages/FadingPicture.h"

#include <QPainter>
#include <QVariantAnimation>

namespace Tavelin {

FadingPicture::FadingPicture(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    // Reaching opacity 0 hides the overlay, and hideEvent() then drops the picture.
    connect(m_animation, &QVariantAnimation::finished, this, &QWidget::hide);
    hide();
}

void FadingPicture::cover(QWidget *widget)
{
    // Stopping first drops a fade still running, so its values no longer change the new picture's
    // opacity.
    m_animation->stop();
    const qreal ratio = widget->devicePixelRatioF();
    // Sized in device pixels: a 100×40 widget at ratio 2 gives a 200×80 pixmap, drawn back over
    // 100×40 points.
    QPixmap picture(widget->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // The widget's own drawing only: the card behind it still shows through the picture.
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    m_picture = picture;
    m_opacity = 1;
    // The widget's geometry is in its parent's coordinates, so the overlay lines up with it when
    // both share that parent; raise() then puts it above its siblings.
    setGeometry(widget->geometry());
    raise();
    show();
}

void FadingPicture::fadeOut(int milliseconds)
{
    // A zero or negative duration skips the animation and removes the picture at once.
    if (milliseconds <= 0) {
        hide();
        return;
    }
    m_animation->setDuration(milliseconds);
    m_animation->start();
}

bool FadingPicture::isFading() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void FadingPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_picture);
}

void FadingPicture::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing fades behind a closed card; the picture is not needed any more.
    m_animation->stop();
    m_picture = QPixmap();
}

} // namespace Tavelin
