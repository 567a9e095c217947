#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace Tavelin {

// A small indeterminate progress spinner: spokes that fade round a circle. It turns only while
// it is on screen.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(double diameter = 12, QWidget *parent = nullptr);

    static constexpr int Spokes = 8;
    static constexpr int StepMilliseconds = 1000 / Spokes;

    bool isSpinning() const { return m_timer.isActive(); }
    int step() const { return m_step; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    double m_diameter;
    int m_step = 0;
    QBasicTimer m_timer;
};

} // namespace Tavelin
