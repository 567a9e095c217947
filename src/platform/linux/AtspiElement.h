#pragma once

#include "platform/AccessibleElement.h"

#include <QRectF>

#include <mutex>

typedef struct _AtspiAccessible AtspiAccessible;

namespace Tavelin {

// An AT-SPI accessible seen through the macOS vocabulary the discovery speaks:
// push and toggle buttons are "AXButton", menus "AXMenuButton", menu items "AXMenuBarItem";
// "press", "click" and "activate" are "AXPress", "showmenu" and "popup" "AXShowMenu";
// screen extents are "AXPosition" and "AXSize"; name, description and accessible id are
// "AXTitle", "AXDescription" and "AXIdentifier". An application element answers
// "AXExtrasMenuBar" with all its top-level elements (panels are ordinary applications).
class AtspiElement final : public AccessibleElement
{
public:
    enum class Kind { Application, Node };

    // Takes over one reference to accessible.
    AtspiElement(AtspiAccessible *accessible, Kind kind);
    ~AtspiElement() override;

    QString identity() const override { return m_identity; }
    AccessibleValue attribute(const QString &name) const override;
    std::optional<QStringList> actionNames() const override;
    bool performAction(const QString &name) override;

    static QString roleName(int atspiRole);
    // The macOS name of an AT-SPI action, or the name itself when it has none.
    static QString actionName(const QString &atspiAction);

    // With the session already locked: the children, and this registry child as an
    // application unless it belongs to the excluded process or has gone.
    AccessibleElementList childrenLocked() const;
    std::optional<AccessibleApplication> asApplicationLocked(qint64 excludedProcessId) const;

private:
    AccessibleValue attributeLocked(const QString &name) const;
    std::optional<QRectF> extentsLocked() const;
    std::optional<QStringList> actionNamesLocked() const;

    AtspiAccessible *m_accessible;
    Kind m_kind;
    QString m_identity;
    mutable std::optional<std::optional<QRectF>> m_extents; // read once per element
};

} // namespace Tavelin
