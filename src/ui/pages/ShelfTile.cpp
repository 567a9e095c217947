/*
 * Shows one shelf item as a rounded tile with an icon above a fixed-width name. bind points the
 * tile at a URL, sets the name, tooltip and accessibility text and picks the icon look. showIcon
 * then tries the theme icon from the shared loader and falls back to a drawn symbol; the loader's
 * loaded signal runs showIcon again when the loaded names are this tile's. A left press records a
 * point, a move past the drag distance starts a copy or link drag of the URL, and a release clears
 * the point. The context menu is built once and turns its two actions into signals carrying the
 * current URL.
 */
#include "ui/pages/ShelfTile.h"

#include "ui/kit/CardEnvironment.h"
#include "ui/kit/CardMenus.h"
#include "ui/kit/DisplayText.h"
#include "ui/kit/FileIcons.h"
#include "ui/kit/IconView.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeIconLoader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>

#include <cmath>

namespace Tavelin {

ShelfTile::ShelfTile(ThemeIconLoader *icons, QWidget *parent)
    : RoundedTile(12, Tone::Foreground, 0.05, parent)
    , m_icons(icons)
    , m_icon(new IconView(IconSide, this))
    , m_name(new TextLabel(QString(), TextStyle::of(10), Tone::Foreground, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(int(Padding), int(Padding), int(Padding), int(Padding));
    column->setSpacing(8);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_name->setFixedWidth(int(NameWidth));
    m_name->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    if (m_icons) {
        // The loader is shared by all tiles, so each tile redraws only for a load of its own theme
        // names and ignores the rest.
        connect(m_icons, &ThemeIconLoader::loaded, this, [this](const QStringList &names) {
            if (names == m_look.themeNames)
                showIcon();
        });
    }
}

// fileName() is empty for a path ending in a slash, such as "/home/user/Docs/"; cleanPath drops
// the slash and dirName gives "Docs". For the root, dirName is empty or ".", so the whole cleaned
// path is shown.
QString ShelfTile::displayName(const QUrl &file)
{
    const QString name = file.fileName();
    if (!name.isEmpty())
        return name;
    // A folder written with a trailing slash, or the root.
    const QString path = QDir::cleanPath(file.toLocalFile());
    const QString last = QDir(path).dirName();
    return last.isEmpty() || last == QLatin1String(".") ? path : last;
}

void ShelfTile::bind(const QUrl &file)
{
    // Rebinding to the same URL returns early, so the icon look and the texts are not worked out
    // again.
    if (file == m_file)
        return;
    m_file = file;
    m_name->setText(DisplayText::neutralised(displayName(file)));
    m_look = FileIcons::forFile(file);
    showIcon();
    setAccessibleName(m_name->text());
    setAccessibleDescription(file.toLocalFile());
    setToolTip(DisplayText::neutralised(file.toLocalFile()));
}

void ShelfTile::showIcon()
{
    const double scale = devicePixelRatioF();
    // The icon is asked for in device pixels: 36 at a ratio of 2.0 asks for 72. Tagging the pixmap
    // with the ratio makes it lay out at 36 logical pixels.
    const int pixels = int(std::lround(IconSide * scale));
    // Without a loader, the null QImage still makes a filled optional; it and an empty optional
    // both lead to the symbol fallback.
    const std::optional<QImage> themed = m_icons ? m_icons->icon(m_look.themeNames, pixels) : QImage();
    if (themed && !themed->isNull()) {
        QPixmap pixmap = QPixmap::fromImage(*themed);
        pixmap.setDevicePixelRatio(scale);
        m_icon->setIcon(QIcon(pixmap));
        return;
    }
    m_icon->setIcon(Symbols::icon(m_look.symbol, CardEnvironment::of(this).style().color(Tone::Secondary), pixels));
}

QMimeData *ShelfTile::dragData() const
{
    // Returned new and without a parent; the caller hands it to a QDrag, which takes it over.
    auto *data = new QMimeData;
    data->setUrls({m_file});
    return data;
}

QMenu *ShelfTile::menu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(this);
    // The lambdas read m_file when triggered, so a tile that has been rebound since the menu was
    // built reports its current file.
    connect(m_menu->addAction(RevealText), &QAction::triggered, this, [this] { Q_EMIT revealRequested(m_file); });
    connect(m_menu->addAction(RemoveText), &QAction::triggered, this, [this] { Q_EMIT removeRequested(m_file); });
    return m_menu;
}

void ShelfTile::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *shown = menu();
    // Prepared on each opening, so the menu follows the card's current style.
    CardMenus::prepare(shown, CardEnvironment::of(this).style());
    shown->popup(event->globalPos());
    event->accept();
}

void ShelfTile::mousePressEvent(QMouseEvent *event)
{
    // The press is the tile's: it may become a drag, and it is no press on the card.
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    event->accept();
}

void ShelfTile::mouseMoveEvent(QMouseEvent *event)
{
    // Falls back to the base handling unless a left press on this tile was recorded, the left
    // button is still held and the pointer has moved at least the drag distance. For example, with
    // a distance of 10, moving 6 right and 5 down (11) starts a drag.
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        RoundedTile::mouseMoveEvent(event);
        return;
    }
    // Cleared before the blocking exec, so moves that arrive after the drag cannot start a second
    // one from the same press.
    m_pressedAt.reset();
    auto *drag = new QDrag(this);
    drag->setMimeData(dragData());
    const QSize side{int(IconSide), int(IconSide)};
    drag->setPixmap(m_icon->icon().pixmap(side, devicePixelRatioF()));
    // The hot spot is the icon's centre, (18, 18) for the 36-pixel side.
    drag->setHotSpot(QPoint(side.width() / 2, side.height() / 2));
    // Copy or link only: whatever the target does, the item stays where it is, so the shelf's
    // entry keeps pointing at it.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

void ShelfTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Dropping the press point means later moves without a new press never start a drag.
    m_pressedAt.reset();
    RoundedTile::mouseReleaseEvent(event);
}

} // namespace Tavelin
