#pragma once

#include "ui/kit/LinearProgress.h"

namespace Tavelin {

// A progress line that can also be sought: while seekable, a click or a drag picks a point of
// the track (a knob follows the pointer) and the keys step through it. Not seekable, it is the
// plain line. Its height is the same either way, so nothing moves when seeking comes and goes.
class SeekBar : public LinearProgress
{
    Q_OBJECT
public:
    explicit SeekBar(QWidget *parent = nullptr);

    static constexpr int Height = 10;

    void setSeekable(bool seekable);
    bool isSeekable() const { return m_seekable; }
    bool isDragging() const { return m_dragging; }
    // The fraction under the pointer while dragging.
    double dragFraction() const { return m_dragFraction; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // While pressed and dragged: where the pointer is, 0 … 1.
    void scrubbed(double fraction);
    // On release: where the track should go.
    void released(double fraction);
    // Left or J (-1), Right or L (+1).
    void stepped(int direction);
    // Space or K.
    void playPauseRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double fractionAt(double x) const;

    bool m_seekable = false;
    bool m_dragging = false;
    bool m_hovered = false;
    double m_dragFraction = 0;
};

} // namespace Tavelin
