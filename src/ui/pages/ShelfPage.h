#pragma once

#include "ui/pages/CardContext.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace Tavelin {

class CardScrollArea;
class LazyList;
class RoundedTile;
class ShelfFileDialog;
class ShelfTile;
class ThemeIconLoader;

// The file shelf: a strip of the items dropped on the notch or added with the dialog, in shelf
// order, or a dashed drop zone while the shelf is empty.
class ShelfPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShelfPage(const CardContext &context, QWidget *parent = nullptr);

    static constexpr double TileSpacing = 10;

    CardScrollArea *strip() const { return m_strip; }
    LazyList *list() const { return m_list; }
    RoundedTile *dropZone() const { return m_dropZone; }
    // The tile of an item while it is in view.
    ShelfTile *tileFor(const QUrl &file) const;
    // The "Add files" dialog while it is open.
    ShelfFileDialog *dialog() const;

private:
    QWidget *buildHeader();
    RoundedTile *buildDropZone();
    QWidget *makeTile(QWidget *parent);
    void refresh();
    void addFiles();
    void reveal(const QUrl &file);

    CardContext m_context;
    CardScrollArea *m_strip;
    ThemeIconLoader *m_icons;
    LazyList *m_list;
    RoundedTile *m_dropZone;
    QList<QUrl> m_files;
    QPointer<ShelfFileDialog> m_dialog;
};

} // namespace Tavelin
