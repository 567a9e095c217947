#pragma once

#include <QScrollArea>

namespace Tavelin {

class ScrollIndicator;

// A transparent scroll area of the card that scrolls one way, with a thin indicator over its
// edge while its content overflows. A wheel scrolls a horizontal strip too.
class CardScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit CardScrollArea(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The indicator's thickness and its gaps: what a strip needs beside its content to show it
    // without covering it.
    static constexpr int IndicatorRoom = 8;

    // Use instead of setWidget(): the content stays transparent over the glass.
    void setContent(QWidget *content);

    Qt::Orientation orientation() const { return m_orientation; }
    QScrollBar *activeScrollBar() const;
    // Whether the content is larger than the view.
    bool overflows() const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateIndicator();

    Qt::Orientation m_orientation;
    ScrollIndicator *m_indicator;
};

} // namespace Tavelin
