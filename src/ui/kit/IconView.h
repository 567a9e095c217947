#pragma once

#include <QIcon>
#include <QWidget>

namespace Tavelin {

// An icon of the desktop's icon theme (a file's type, an application) at a fixed size.
class IconView : public QWidget
{
    Q_OBJECT
public:
    IconView(double side, QWidget *parent = nullptr);

    void setIcon(const QIcon &icon);
    const QIcon &icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_side;
    QIcon m_icon;
    qint64 m_iconKey = 0;
};

} // namespace Tavelin
