#pragma once

#include <QIconEngine>
#include <QImage>

namespace Tavelin {

// A tray item's icon, made anywhere and drawn on the GUI thread: an image read beforehand (the
// icon theme's, or the item's own), scaled to the size asked for. Pixmaps may only be made on
// the GUI thread, while the tray is read on a worker; and nothing is read while drawing.
class TrayIconEngine final : public QIconEngine
{
public:
    explicit TrayIconEngine(QImage image);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override { return QStringLiteral("TavelinTrayIconEngine"); }
    bool isNull() override { return m_image.isNull(); }

private:
    QImage m_image;
};

} // namespace Tavelin
