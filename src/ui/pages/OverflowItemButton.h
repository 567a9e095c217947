#pragma once

#include "ui/kit/CardButton.h"

#include <QIcon>
#include <QImage>

namespace Tavelin {

// One discovered control in the Bar page's strip: the owning application's icon (or the
// menu bar symbol) over the control's title, on a tile in the theme colour. While the group
// is shown the tile sits a little smaller and to the right; `settle` moves it to its place.
class OverflowItemButton : public CardButton
{
    Q_OBJECT
public:
    explicit OverflowItemButton(QWidget *parent = nullptr);

    static constexpr double Padding = 10;
    static constexpr double IconSide = 26;
    static constexpr double Spacing = 7;
    static constexpr double TitleWidth = 72;
    static constexpr double ShownScale = 0.96;
    static constexpr double ShownShift = 6;
    // Tooltips and accessible names longer than this are cut, so a runaway title stays readable.
    static constexpr int MaximumNameLength = 200;

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    // The control's own icon, if it brought one; it wins over the application's.
    void setOwnIcon(const QIcon &icon);
    void setApplicationIcon(const QImage &image);
    // Whether an icon (of either kind) is drawn instead of the symbol.
    bool hasIcon() const { return !m_ownIcon.isNull() || !m_applicationIcon.isNull(); }
    // 0: the group is shown (smaller, shifted right); 1: the group is hidden (in place).
    void setSettle(double settle);
    double settle() const { return m_settle; }
    // The title as drawn: one line within TitleWidth.
    QString shownTitle() const;

    // Every tile has this size.
    static QSize tileSize();
    QSize sizeHint() const override { return tileSize(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintIcon(QPainter &painter, const QRectF &box) const;

    QString m_title;
    QIcon m_ownIcon;
    QImage m_applicationIcon;
    double m_settle = 0;
};

} // namespace Tavelin
