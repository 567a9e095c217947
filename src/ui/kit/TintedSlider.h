#pragma once

#include <QSlider>

namespace Tavelin {

// A horizontal slider over a range of real numbers, its filled part in the theme colour. The
// value never leaves the range, whatever it is given.
class TintedSlider : public QSlider
{
    Q_OBJECT
public:
    TintedSlider(double minimum, double maximum, QWidget *parent = nullptr);

    double realValue() const;
    void setRealValue(double value);
    double minimumValue() const { return m_minimum; }
    double maximumValue() const { return m_maximum; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // Only for moves by the user.
    void realValueMoved(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static constexpr int Steps = 1000;
    double fraction() const;
    void moveTo(double x);

    double m_minimum;
    double m_maximum;
    bool m_dragging = false;
};

} // namespace Tavelin
