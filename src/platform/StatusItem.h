#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Tavelin {

// One entry of a status item's menu.
struct StatusMenuEntry
{
    QString title;
    QString shortcut; // a key sequence such as "Ctrl+Q", or empty
    std::function<void()> action;
    bool separator = false;
    QIcon icon = QIcon();

    static StatusMenuEntry separatorEntry() { return {{}, {}, {}, true, {}}; }
};

// An icon of the app in the desktop's status area (the system tray).
class StatusItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The item's image; the status area asks it for pixels again when the desktop's palette changes.
    virtual void setIcon(const QIcon &icon, const QString &accessibilityDescription) = 0;
    virtual void setToolTip(const QString &toolTip) = 0;
    // The item's primary action (a left click) emits activated(); the menu, if any, is shown
    // by the secondary click.
    virtual void setMenu(const QList<StatusMenuEntry> &entries) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setAutosaveName(const QString &name) = 0;
    virtual QString autosaveName() const = 0;
    // Status areas that cannot resize one item record the length without effect.
    virtual void setLength(double length) = 0;
    virtual double length() const = 0;
    virtual bool canResize() const = 0;
    // Where the item's button is on screen, when the status area tells.
    virtual std::optional<QRectF> buttonFrame() const = 0;

Q_SIGNALS:
    void activated();
};

// Creates status items.
class StatusBar
{
public:
    static constexpr double SquareLength = -2;
    static constexpr double VariableLength = -1;

    virtual ~StatusBar() = default;
    virtual std::unique_ptr<StatusItem> createItem(double length) = 0;
};

} // namespace Tavelin
