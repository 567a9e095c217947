#pragma once

#include "platform/StatusItem.h"

#include <QPointer>

namespace Tavelin::Testing {

// A status item that records what was asked of it.
class FakeStatusItem final : public StatusItem
{
    Q_OBJECT
public:
    using StatusItem::StatusItem;

    void setIcon(const QIcon &image, const QString &description) override
    {
        icon = image;
        symbol = image.name();
        accessibilityDescription = description;
        noteShown();
    }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenu(const QList<StatusMenuEntry> &entries) override { menu = entries; }
    void setVisible(bool on) override
    {
        visible = on;
        noteShown();
    }
    bool isVisible() const override { return visible; }
    void setAutosaveName(const QString &name) override { autosave = name; }
    QString autosaveName() const override { return autosave; }
    void setLength(double value) override { currentLength = value; }
    double length() const override { return currentLength; }
    bool canResize() const override { return resizable; }
    std::optional<QRectF> buttonFrame() const override { return frame; }

    void noteShown() { everShown = everShown || (visible && !symbol.isEmpty()); }

    // Simulates a click on the item.
    void click() { Q_EMIT activated(); }

    QIcon icon;
    QString symbol; // the icon's name: the symbol, with FakePlatform's icons
    QString accessibilityDescription;
    QString toolTip;
    QList<StatusMenuEntry> menu;
    bool visible = true;
    // A tray shows an item once it is visible and has an image.
    bool everShown = false;
    QString autosave;
    double currentLength = 0;
    std::optional<QRectF> frame;
    bool resizable = true;
};

// Hands out FakeStatusItems and keeps track of the last one.
class FakeStatusBar final : public StatusBar
{
public:
    std::unique_ptr<StatusItem> createItem(double length) override
    {
        auto item = std::make_unique<FakeStatusItem>();
        item->currentLength = length;
        item->frame = nextFrame;
        item->resizable = resizable;
        last = item.get();
        ++created;
        return item;
    }

    QPointer<FakeStatusItem> last;
    std::optional<QRectF> nextFrame;
    // Whether the items it makes can change their length, as a tray that can push others away.
    bool resizable = true;
    int created = 0;
};

} // namespace Tavelin::Testing
