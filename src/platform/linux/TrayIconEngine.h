#pragma once

#include <QIconEngine>
#include <QImage>
#include <QString>

namespace Tavelin {

// A tray item's icon, made anywhere and drawn on the GUI thread: the icon theme's image of the
// given name, else the item's own image. Icons of the theme and pixmaps may only be made on
// the GUI thread, while the tray is read on a worker.
class TrayIconEngine final : public QIconEngine
{
public:
    TrayIconEngine(QString themeName, QImage image);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override { return QStringLiteral("TavelinTrayIconEngine"); }
    bool isNull() override { return m_themeName.isEmpty() && m_image.isNull(); }

private:
    QString m_themeName;
    QImage m_image;
};

} // namespace Tavelin
