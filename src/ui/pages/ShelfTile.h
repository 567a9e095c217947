#pragma once

#include "ui/kit/FileIcons.h"
#include "ui/kit/RoundedTile.h"

#include <QPoint>
#include <QUrl>

#include <optional>

class QMenu;
class QMimeData;

namespace Tavelin {

class IconView;
class TextLabel;
class ThemeIconLoader;

// One item of the shelf: its icon and name. It can be dragged out into any application (the
// item stays on the shelf), and its context menu reveals it in the file manager or removes it.
class ShelfTile : public RoundedTile
{
    Q_OBJECT
public:
    // `icons` reads the icon theme's icons of the items' types; without it, or until an icon
    // is read, the tile shows the card's own file or folder symbol.
    explicit ShelfTile(ThemeIconLoader *icons, QWidget *parent = nullptr);

    static constexpr double Padding = 12;
    static constexpr double IconSide = 36;
    static constexpr double NameWidth = 85;
    static constexpr double Width = NameWidth + 2 * Padding;
    static inline const QString RevealText = QStringLiteral("Show in File Manager");
    static inline const QString RemoveText = QStringLiteral("Remove from shelf");

    void bind(const QUrl &file);
    const QUrl &file() const { return m_file; }
    TextLabel *nameLabel() const { return m_name; }
    IconView *iconView() const { return m_icon; }

    // What a drag out of this tile carries: the file's URL as text/uri-list.
    QMimeData *dragData() const;
    // The context menu, made the first time it is asked for.
    QMenu *menu();
    // The name shown for an item: its last path component.
    static QString displayName(const QUrl &file);

Q_SIGNALS:
    void revealRequested(const QUrl &file);
    void removeRequested(const QUrl &file);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void showIcon();

    ThemeIconLoader *m_icons;
    QUrl m_file;
    FileIcons::Look m_look;
    IconView *m_icon;
    TextLabel *m_name;
    QMenu *m_menu = nullptr;
    std::optional<QPoint> m_pressedAt;
};

} // namespace Tavelin
