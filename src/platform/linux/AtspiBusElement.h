#pragma once

#include "platform/AccessibleElement.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace Tavelin {

// An AT-SPI accessible read straight from the accessibility bus, seen through the macOS
// vocabulary the discovery speaks: push and toggle buttons are "AXButton", menus
// "AXMenuButton", menu items "AXMenuBarItem", containers (panels, fillers, tool bars, frames…)
// "AXGroup"; "press", "click" and "activate" are "AXPress", "showmenu" and "popup"
// "AXShowMenu"; screen extents are "AXPosition" and "AXSize"; the accessible name is
// "AXDescription", the name of what labels it "AXTitle", the accessible description (a
// tooltip in GTK) "AXHelp", the accessible id "AXIdentifier". An application element answers
// "AXExtrasMenuBar" with all its top-level elements (panels are ordinary applications).
//
// Toolkits that know only window-relative positions (GTK 4) are asked for those and never
// for screen ones (which they answer with a warning and a wrong value); the reader finds the
// window's place on the screen, and until it is known the element has no position.
//
// What it knows comes in two ways: AtspiTreeReader fills many elements at
// once with replies to calls it sent together, and whatever is still unknown when asked
// for is read then, with one blocking call. Either way a value is read once per element.
// A call that fails or times out reads as a missing value.
class AtspiBusElement final : public AccessibleElement
{
public:
    enum class Field { Role, Extents, Children, Actions, Name, Description, Identifier, Relations };
    // Where the extents of one window's elements are measured from: the screen, or the window,
    // whose place on the screen is then needed as well. Shared by the window's elements.
    struct Coordinates
    {
        bool windowRelative = false;
        std::optional<QPointF> windowOrigin;
    };
    static constexpr int MessageTimeoutMs = 100;

    AtspiBusElement(const QDBusConnection &bus, const QString &service, const QString &path);

    QString identity() const override { return m_service + QLatin1Char(':') + m_path; }
    AccessibleValue attribute(const QString &name) const override;
    std::optional<QStringList> actionNames() const override;
    // "AXPress" on a control of a panel is a click of the pointer's first button, since panels
    // act on the button rather than on the accessible click (X11PointerPress); elsewhere, and
    // for other actions, the control's own action.
    bool performAction(const QString &name) override;
    qint64 processId() const override;

    static QString roleName(int atspiRole);
    // The macOS name of an AT-SPI action, or the name itself when it has none.
    static QString actionName(const QString &atspiAction);

    const QString &service() const { return m_service; }
    // An application element answers "AXExtrasMenuBar" with its top-level elements; each of
    // those is a window of its own for coordinates.
    void setApplication(bool application) { m_application = application; }
    // For an application element: its toolkit measures extents from its windows.
    void setWindowRelative(bool windowRelative);
    bool windowRelative() const { return m_coordinates && m_coordinates->windowRelative; }
    void setWindowOrigin(QPointF origin);
    // The process behind the element's bus name, when the reader knows it already.
    void setProcessId(qint64 processId) { m_processId = processId; }

    // The call that reads field, and what to make of its reply (an error is a missing value).
    QDBusMessage request(Field field) const;
    void store(Field field, const QDBusMessage &reply);
    void storeMissing(Field field);
    bool knows(Field field) const;

    // Known values, for the reader deciding what else to read.
    QString roleName() const { return m_role.value_or(std::nullopt).value_or(QString()); }
    // On the screen; none while unread, unreadable or not yet placed.
    std::optional<QRectF> extents() const;
    // As the toolkit reported them (window-relative for some).
    std::optional<QRectF> reportedExtents() const { return m_extents.value_or(std::nullopt); }
    AccessibleElementList children() const { return m_children.value_or(AccessibleElementList{}); }
    std::optional<QString> name() const { return m_name.value_or(std::nullopt); }
    // What labels the element, once the relations are read.
    std::shared_ptr<AtspiBusElement> label() const { return m_label.value_or(nullptr); }

    // Where the reader files the children it creates, so an element shared by two parents
    // is one object.
    using Factory = std::function<std::shared_ptr<AtspiBusElement>(const QString &service, const QString &path)>;
    void setFactory(Factory factory) { m_factory = std::move(factory); }

private:
    void ensure(Field field) const;
    // Presses a control of a panel with the pointer: true when clicked, false when it could not
    // be (it has gone, moved or is covered), nothing when it is no control of a panel.
    std::optional<bool> pressOnPanel();
    std::optional<QRectF> onScreen(const std::optional<QRectF> &reported) const;
    void storeReply(Field field, const QDBusMessage &reply) const;
    std::shared_ptr<AtspiBusElement> makeElement(const QString &service, const QString &path) const;
    QString labelText() const;

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    bool m_application = false;
    Factory m_factory;
    std::shared_ptr<Coordinates> m_coordinates; // none: screen coordinates
    mutable qint64 m_processId = 0;

    // Outer optional: read yet; inner: the value, when there is one. Filled on first use.
    mutable std::optional<std::optional<QString>> m_role;
    mutable std::optional<std::optional<QRectF>> m_extents;
    mutable std::optional<AccessibleElementList> m_children;
    mutable std::optional<std::optional<QStringList>> m_actions; // AT-SPI names, in the application's order
    mutable std::optional<std::optional<QString>> m_name;
    mutable std::optional<std::optional<QString>> m_description;
    mutable std::optional<std::optional<QString>> m_identifier;
    mutable std::optional<std::shared_ptr<AtspiBusElement>> m_label;
};

} // namespace Tavelin
