#pragma once

#include <QIcon>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace Tavelin {

class AccessibleElement;
using AccessibleElementPtr = std::shared_ptr<AccessibleElement>;
using AccessibleElementList = QList<AccessibleElementPtr>;

// The value of one accessibility attribute. std::monostate stands for a missing attribute
// or one that could not be read (the element vanished, the application did not answer).
using AccessibleValue = std::variant<std::monostate, QString, QPointF, QSizeF, AccessibleElementPtr, AccessibleElementList>;

// Attribute, role and action names. The names are those of the macOS accessibility API;
// each platform maps its own vocabulary onto them.
namespace AccessibleNames {
inline const QString Role = QStringLiteral("AXRole");
inline const QString Position = QStringLiteral("AXPosition");
inline const QString Size = QStringLiteral("AXSize");
inline const QString Children = QStringLiteral("AXChildren");
inline const QString Identifier = QStringLiteral("AXIdentifier");
inline const QString Description = QStringLiteral("AXDescription");
inline const QString Title = QStringLiteral("AXTitle");
inline const QString Help = QStringLiteral("AXHelp");
inline const QString MenuBar = QStringLiteral("AXMenuBar");
inline const QString ExtrasMenuBar = QStringLiteral("AXExtrasMenuBar");

inline const QString MenuBarRole = QStringLiteral("AXMenuBar");
// A container: a panel, tool bar, box or window that only holds other elements.
inline const QString GroupRole = QStringLiteral("AXGroup");
inline const QString MenuBarItemRole = QStringLiteral("AXMenuBarItem");
inline const QString ButtonRole = QStringLiteral("AXButton");
inline const QString MenuButtonRole = QStringLiteral("AXMenuButton");

inline const QString PressAction = QStringLiteral("AXPress");
inline const QString ShowMenuAction = QStringLiteral("AXShowMenu");
} // namespace AccessibleNames

// One node of another application's accessibility tree. Every call may block for the
// owning application's messaging time-out, so elements are queried off the main thread.
// Implementations are safe to use from any one thread at a time and to destroy anywhere.
class AccessibleElement
{
public:
    virtual ~AccessibleElement() = default;

    // A key that is equal for two references to the same element.
    virtual QString identity() const = 0;
    virtual AccessibleValue attribute(const QString &name) const = 0;
    // Empty optional when the list cannot be read.
    virtual std::optional<QStringList> actionNames() const = 0;
    // True when the application performed the action.
    virtual bool performAction(const QString &name) = 0;
    // The process that answers for this element; 0 when unknown. Usually the application's,
    // but a toolkit may embed another process's elements (a panel's tray plugin).
    virtual qint64 processId() const { return 0; }
};

// A running application as the accessibility layer sees it.
struct AccessibleApplication
{
    qint64 processId = 0;
    QString bundleIdentifier;             // empty when unknown
    std::optional<QString> localizedName; // absent when the application has none
    QIcon icon;
    AccessibleElementPtr element;         // the application element, roots are read from it
};

// A status icon that an application registered with the desktop's tray.
struct AccessibleTrayItem
{
    qint64 processId = 0; // the application that registered it
    QString key;          // stable across launches of the application
    QString title;        // empty when the item has none
    QIcon icon;
    AccessibleElementPtr element; // "AXPress" activates the item, "AXShowMenu" opens its menu
};

// The desktop's tray as its status icons' registry sees it.
struct AccessibleTray
{
    qint64 hostProcessId = 0; // the process that shows the icons, 0 when unknown or none
    QList<AccessibleTrayItem> items; // in registration order
};

} // namespace Tavelin
