/*
 * Adds pointer and key seeking to the progress line: press, move and release turn the pointer's x
 * into a 0…1 fraction and emit it, while keys emit step and play/pause requests. m_dragging,
 * m_hovered and focus decide whether paintEvent lays a knob over the base line. During a drag the
 * knob follows m_dragFraction instead of the progress fraction. Seeking stays off until
 * setSeekable(true), which also turns on tab focus and the hand cursor.
 */
#include "ui/kit/SeekBar.h"

#include "ui/kit/CardEnvironment.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Tavelin {

namespace {

// The knob's size in pixels, which is also the length it takes from the track: its left edge runs
// from 0 to width minus this.
constexpr double KnobDiameter = 10;

} // namespace

SeekBar::SeekBar(QWidget *parent)
    : LinearProgress(parent)
{
    setFixedHeight(Height);
    setFocusPolicy(Qt::NoFocus);
}

void SeekBar::setSeekable(bool seekable)
{
    if (m_seekable == seekable)
        return;
    m_seekable = seekable;
    // Turning seeking off ends a drag under way without emitting released, so later moves and
    // releases are ignored.
    if (!seekable && m_dragging) {
        m_dragging = false;
    }
    setFocusPolicy(seekable ? Qt::TabFocus : Qt::NoFocus);
    setCursor(seekable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize SeekBar::sizeHint() const
{
    return QSize(LinearProgress::sizeHint().width(), Height);
}

QSize SeekBar::minimumSizeHint() const
{
    return QSize(LinearProgress::minimumSizeHint().width(), Height);
}

double SeekBar::fractionAt(double x) const
{
    // Dividing by the full width and clamping maps points beyond either end to 0 or 1. For
    // example, x 150 on a 200-wide bar gives 0.75, and a zero-width bar gives 0.
    return width() > 0 ? std::clamp(x / width(), 0.0, 1.0) : 0.0;
}

void SeekBar::mousePressEvent(QMouseEvent *event)
{
    // An ignored press goes on to the parent widget.
    if (!m_seekable || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_dragFraction = fractionAt(event->position().x());
    update();
    Q_EMIT scrubbed(m_dragFraction);
}

void SeekBar::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only after an accepted press, since only mousePressEvent sets m_dragging.
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_dragFraction = fractionAt(event->position().x());
    update();
    Q_EMIT scrubbed(m_dragFraction);
}

void SeekBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = false;
    // The final fraction comes from the release point itself, not from the last move.
    m_dragFraction = fractionAt(event->position().x());
    update();
    Q_EMIT released(m_dragFraction);
}

void SeekBar::keyPressEvent(QKeyEvent *event)
{
    // When the bar is not seekable, or any modifier is held, the key is handed to the base class.
    if (!m_seekable || event->modifiers() != Qt::NoModifier) {
        LinearProgress::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_J:
        Q_EMIT stepped(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_L:
        Q_EMIT stepped(1);
        return;
    case Qt::Key_Space:
    case Qt::Key_K:
        Q_EMIT playPauseRequested();
        return;
    default:
        LinearProgress::keyPressEvent(event);
    }
}

void SeekBar::enterEvent(QEnterEvent *event)
{
    LinearProgress::enterEvent(event);
    m_hovered = true;
    update();
}

void SeekBar::leaveEvent(QEvent *event)
{
    LinearProgress::leaveEvent(event);
    m_hovered = false;
    update();
}

void SeekBar::paintEvent(QPaintEvent *event)
{
    LinearProgress::paintEvent(event);
    // The knob is drawn only while the bar is seekable and is hovered, dragged or focused.
    if (!m_seekable || !(m_hovered || m_dragging || hasFocus()))
        return;
    // The knob shows where a release would land, and that the line can be taken.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = CardEnvironment::of(this).style();
    // For example, width 200 leaves 190, so fraction 0.5 puts the knob's left at 95 and it spans
    // 95 to 105, inside the bar at both ends.
    const double usable = std::max(0.0, width() - KnobDiameter);
    const double shown = m_dragging ? m_dragFraction : fraction();
    const QRectF knob(usable * shown, (height() - KnobDiameter) / 2, KnobDiameter, KnobDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    // A translucent black disc half a pixel lower, drawn first, acts as the knob's shadow.
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(card.color(Tone::Foreground));
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(card.accent(), 1.5));
        // The focus ring sits 1.5 pixels outside the knob.
        painter.drawEllipse(knob.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}

} // namespace Tavelin
