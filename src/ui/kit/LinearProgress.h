#pragma once

#include <QProgressBar>

namespace Tavelin {

// A thin progress bar tinted with the theme colour. Any value, even NaN or past the total, is
// drawn within the bar.
class LinearProgress : public QProgressBar
{
    Q_OBJECT
public:
    explicit LinearProgress(QWidget *parent = nullptr);

    void setProgress(double value, double total);
    // 0 … 1.
    double fraction() const { return m_fraction; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
};

} // namespace Tavelin
