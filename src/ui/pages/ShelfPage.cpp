/*
 * Builds the shelf page: a header with an add button, a horizontal strip of tiles that LazyList
 * fills on demand, and a dashed drop zone shown instead of the strip while the model holds no
 * files. The model's filesChanged drives refresh, which copies the file list, turns each URL into
 * a key and hands the keys to the list; the list's bind callback then reads m_files by index.
 * makeTile wires each new tile's menu requests to reveal and to the model's remove. The add button
 * opens at most one ShelfFileDialog at a time, tracked by a guarded pointer, and the files chosen
 * in it go to the model's add.
 */
#include "ui/pages/ShelfPage.h"

#include "core/Model.h"
#include "platform/FileManager.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/CardScrollArea.h"
#include "ui/kit/LazyList.h"
#include "ui/kit/RoundedTile.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeIconLoader.h"
#include "ui/pages/ShelfFileDialog.h"
#include "ui/pages/ShelfTile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tavelin {

namespace {

// The list key of a file, used both when refresh hands keys to the list and when tileFor looks a
// tile up, so both sides derive it the same way.
QString keyOf(const QUrl &file)
{
    return file.toString(QUrl::FullyEncoded);
}

} // namespace

ShelfPage::ShelfPage(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_strip(new CardScrollArea(Qt::Horizontal, this))
    , m_icons(new ThemeIconLoader(context.model->platform().applicationIcons, this))
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);
    page->addWidget(buildHeader());

    // The list gets the tile width and spacing for its layout, a factory for new tiles and a
    // binder that points a tile at m_files[index]; the static_cast relies on makeTile being the
    // only factory.
    m_list = new LazyList(
        m_strip, ShelfTile::Width, TileSpacing, [this](QWidget *parent) { return makeTile(parent); },
        [this](QWidget *item, int index) { static_cast<ShelfTile *>(item)->bind(m_files.at(index)); });
    // The strip is as high as a tile and its scroll indicator, so the indicator sits under
    // the tiles rather than at the bottom of the page.
    const TextLabel probe(QStringLiteral("Name"), TextStyle::of(10), Tone::Foreground);
    // Height traced: 2 × 12 padding + 36 icon + 8 (the tile's column spacing) = 68, plus one line
    // of a label in the same 10-point style as the tile's name; for a 13-pixel line that gives 81.
    const int tileHeight = int(2 * ShelfTile::Padding + ShelfTile::IconSide + 8) + probe.sizeHint().height();
    m_strip->setFixedHeight(tileHeight + CardScrollArea::IndicatorRoom);
    page->addWidget(m_strip);
    m_dropZone = buildDropZone();
    // Stretch 1 lets the drop zone fill the page below the header while the shelf is empty.
    page->addWidget(m_dropZone, 1);
    page->addStretch(0);

    connect(context.model, &Model::filesChanged, this, &ShelfPage::refresh);
    // Run once now so the page starts in step with the model's current files.
    refresh();
}

QWidget *ShelfPage::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new TextLabel(QStringLiteral("A place between places."),
                                   TextStyle::of(21, QFont::Medium, FontDesign::Rounded), Tone::Foreground, header));
    texts->addWidget(new TextLabel(QStringLiteral("Drop files here. Drag them out when you\u2019re ready."),
                                   TextStyle::of(11), Tone::Secondary, header));
    row->addLayout(texts);

    auto *add = new SymbolButton(QStringLiteral("plus"), 13, Tone::Foreground, header);
    add->setPadding(8);
    add->setBackground(Tone::Foreground, 0.06);
    add->setToolTip(QStringLiteral("Add files"));
    add->setAccessibleName(QStringLiteral("Add files"));
    connect(add, &QAbstractButton::clicked, this, &ShelfPage::addFiles);
    row->addWidget(add, 0, Qt::AlignVCenter);
    row->addStretch();
    return header;
}

RoundedTile *ShelfPage::buildDropZone()
{
    auto *zone = new RoundedTile(16, Tone::Foreground, 0, this);
    zone->setDashedBorder(Tone::Foreground, 0.14, 4, 5);
    zone->setAccessibleName(QStringLiteral("Drop something here"));
    auto *column = new QVBoxLayout(zone);
    column->setSpacing(9);
    column->addStretch();
    auto *symbol = new SymbolView(QStringLiteral("tray.and.arrow.down"), 25, Tone::Secondary, zone);
    symbol->setWeight(QFont::Light);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Drop something here"), TextStyle::of(11), Tone::Secondary, zone), 0,
                      Qt::AlignHCenter);
    column->addStretch();
    return zone;
}

QWidget *ShelfPage::makeTile(QWidget *parent)
{
    auto *tile = new ShelfTile(m_icons, parent);
    connect(tile, &ShelfTile::revealRequested, this, &ShelfPage::reveal);
    // Reveal goes through the page, which looks up the file manager; remove goes straight to the
    // model.
    connect(tile, &ShelfTile::removeRequested, m_context.model, &Model::remove);
    return tile;
}

ShelfTile *ShelfPage::tileFor(const QUrl &file) const
{
    // The cast relies on makeTile being the list's only tile factory.
    return static_cast<ShelfTile *>(m_list->itemFor(keyOf(file)));
}

ShelfFileDialog *ShelfPage::dialog() const
{
    return m_dialog;
}

void ShelfPage::refresh()
{
    // m_files is assigned before setKeys, so the bind callback, which indexes m_files, sees the
    // new list if setKeys binds tiles at once.
    m_files = m_context.model->files();
    QStringList keys;
    keys.reserve(m_files.size());
    for (const QUrl &file : std::as_const(m_files))
        keys.append(keyOf(file));
    // Exactly one of the strip and the drop zone is visible, decided by whether the list is empty.
    m_strip->setVisible(!m_files.isEmpty());
    m_dropZone->setVisible(m_files.isEmpty());
    m_list->setKeys(keys);
}

void ShelfPage::addFiles()
{
    // The QPointer goes null once the dialog is deleted, which WA_DeleteOnClose makes happen on
    // close; while it is still set, the open dialog is brought forward instead of opening a second
    // one.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // Modal while it is open, which also keeps the card from closing under it.
    m_dialog = new ShelfFileDialog(this);
    // The lambda reads chosen() only when the dialog is accepted, so it gets the selection from
    // that moment.
    connect(m_dialog, &QDialog::accepted, this, [this, dialog = m_dialog.data()] { m_context.model->add(dialog->chosen()); });
    m_dialog->show();
}

void ShelfPage::reveal(const QUrl &file)
{
    // With no file manager in the card environment, the request is dropped.
    if (FileManager *manager = CardEnvironment::of(this).fileManager())
        manager->reveal(file);
}

} // namespace Tavelin
