#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

namespace Tavelin {

// A status item's icon: a symbolic icon name, which panels look up in their icon theme and
// draw in their own text colour, and for hosts that take pixels only, the item's symbol drawn
// light on a dark panel and dark on a light one.
class StatusIconEngine final : public QIconEngine
{
public:
    StatusIconEngine(QString iconName, QString symbol);

    // The icon of a symbol of the catalogue, under the themed name panels know it by.
    static QIcon icon(const QString &symbol);
    static QString iconNameFor(const QString &symbol);

    // The colour of the pixmap's symbol on a light or a dark panel.
    static QColor symbolColor(bool lightPanel);
    // Whether the desktop's panels are light, as far as its palette tells.
    static bool panelIsLight();

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override { return QStringLiteral("TavelinStatusIconEngine"); }
    QString iconName() override { return m_iconName; }
    bool isNull() override { return false; }

private:
    QString m_iconName;
    QString m_symbol;
};

} // namespace Tavelin
