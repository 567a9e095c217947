/*
 * Stands for one AT-SPI accessible object, named by its bus service and object path, and answers
 * generic accessibility attribute and action queries from it. Each field is fetched at most once:
 * ensure builds the call with request, sends it blocking and caches the parsed reply through
 * storeReply. store and storeMissing fill the same cache with a reply obtained by other means.
 * Children are made through makeElement; below a window they share its Coordinates, so setting one
 * window origin places all of them. A press prefers a rechecked pointer click on the panel over
 * the Action interface.
 */
#include "platform/linux/AtspiBusElement.h"

#include "platform/linux/AtspiRoles.h"
#include "platform/linux/X11PointerPress.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>


#include <memory>

namespace Tavelin {

namespace {

namespace Names = AccessibleNames;

const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString ComponentInterface = QStringLiteral("org.a11y.atspi.Component");
const QString ActionInterface = QStringLiteral("org.a11y.atspi.Action");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The coordinate-type argument of Component.GetExtents: extents on the screen, or relative to the
// element's window.
constexpr uint ScreenCoordinates = 0;
constexpr uint WindowCoordinates = 1;
// A bound on what one element may cost; far above what a menu bar strip holds.
constexpr int ChildrenReadLimit = 1024;

// Only an actual method return that carries at least one argument passes. Errors, timeouts and the
// empty message that storeMissing uses all fail.
bool isReply(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// The first argument of a reply as a composite value of the given signature, if it is one.
std::optional<QDBusArgument> compositeOf(const QDBusMessage &reply, const char *signature)
{
    // The first argument must still be an unparsed D-Bus composite whose signature is exactly the
    // one asked for. That way the readers below never stream a shape they do not expect.
    if (!isReply(reply) || reply.arguments().constFirst().userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String(signature))
        return std::nullopt;
    return argument;
}

// Property Get replies wrap the value in a variant. Only a string inside counts, so a number or an
// error reply gives nothing.
std::optional<QString> textOf(const QDBusMessage &reply)
{
    if (!isReply(reply))
        return std::nullopt;
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    if (value.userType() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// GetRole answers with a bare uint mapped through roleName. An Invalid role therefore becomes a
// present but empty name.
std::optional<QString> roleOf(const QDBusMessage &reply)
{
    if (!isReply(reply) || reply.arguments().constFirst().userType() != QMetaType::UInt)
        return std::nullopt;
    return AtspiBusElement::roleName(int(reply.arguments().constFirst().toUInt()));
}

// The four ints are read in the order x, y, width, height. For example, (10, 20, 30, 5) gives a
// rect from (10, 20) to (40, 25).
std::optional<QRectF> extentsOf(const QDBusMessage &reply)
{
    const std::optional<QDBusArgument> composite = compositeOf(reply, "(iiii)");
    if (!composite)
        return std::nullopt;
    const QDBusArgument &argument = *composite;
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRectF(x, y, width, height);
}

// Only each action's name is kept; description and key binding are read just to step past them. An
// element without the Action interface gets an error reply, hence nothing.
std::optional<QStringList> actionsOf(const QDBusMessage &reply)
{
    const std::optional<QDBusArgument> composite = compositeOf(reply, "a(sss)");
    if (!composite)
        return std::nullopt;
    const QDBusArgument &argument = *composite;
    QStringList names;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name, description, keyBinding;
        argument.beginStructure();
        argument >> name >> description >> keyBinding;
        argument.endStructure();
        names.append(name);
    }
    argument.endArray();
    return names;
}

// Address of another accessible object: its application's bus name and its object path.
struct Reference
{
    QString service;
    QString path;
};

// The first element that labels the replying element, from GetRelationSet's a(ua(so)).
std::optional<Reference> labelOf(const QDBusMessage &reply)
{
    // Every relation and every target is streamed, to keep begin and end calls balanced. Only the
    // first LabelledBy target with a non-empty service is kept; none, or a reply of the wrong
    // shape, gives nothing.
    const std::optional<QDBusArgument> composite = compositeOf(reply, "a(ua(so))");
    if (!composite)
        return std::nullopt;
    const QDBusArgument &argument = *composite;
    std::optional<Reference> label;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint type = 0;
        argument.beginStructure();
        argument >> type;
        argument.beginArray();
        while (!argument.atEnd()) {
            Reference target;
            QDBusObjectPath path;
            argument.beginStructure();
            argument >> target.service >> path;
            argument.endStructure();
            target.path = path.path();
            if (type == AtspiRoles::LabelledByRelation && !label && !target.service.isEmpty())
                label = target;
        }
        argument.endArray();
        argument.endStructure();
    }
    argument.endArray();
    return label;
}

// Stops after ChildrenReadLimit references, so an element with 5000 children lists its first 1024.
// A reply of the wrong shape gives an empty list.
QList<Reference> referencesOf(const QDBusMessage &reply)
{
    QList<Reference> references;
    const std::optional<QDBusArgument> composite = compositeOf(reply, "a(so)");
    if (!composite)
        return references;
    const QDBusArgument &argument = *composite;
    argument.beginArray();
    while (!argument.atEnd() && references.size() < ChildrenReadLimit) {
        Reference reference;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> reference.service >> path;
        argument.endStructure();
        reference.path = path.path();
        references.append(reference);
    }
    argument.endArray();
    return references;
}

// An absent text becomes the empty alternative of AccessibleValue, not an empty string.
AccessibleValue valueOrNothing(const std::optional<QString> &text)
{
    if (text)
        return *text;
    return std::monostate{};
}

} // namespace

AtspiBusElement::AtspiBusElement(const QDBusConnection &bus, const QString &service, const QString &path)
    : m_bus(bus)
    , m_service(service)
    , m_path(path)
{
}

// Buttons, menus, menu items and menu bars get their own names. The many container roles fold into
// one group role, and Invalid gives an empty name. Any other role falls back to AtspiRoles::name.
QString AtspiBusElement::roleName(int atspiRole)
{
    switch (atspiRole) {
    case AtspiRoles::PushButton:
    case AtspiRoles::ToggleButton:
        return Names::ButtonRole;
    case AtspiRoles::Menu:
        return Names::MenuButtonRole;
    case AtspiRoles::MenuItem:
        return Names::MenuBarItemRole;
    case AtspiRoles::MenuBar:
        return Names::MenuBarRole;
    // Containers: they only hold and arrange other elements.
    case AtspiRoles::Filler:
    case AtspiRoles::Panel:
    case AtspiRoles::ToolBar:
    case AtspiRoles::StatusBar:
    case AtspiRoles::Frame:
    case AtspiRoles::Window:
    case AtspiRoles::Embedded:
    case AtspiRoles::InternalFrame:
    case AtspiRoles::LayeredPane:
    case AtspiRoles::RootPane:
    case AtspiRoles::GlassPane:
    case AtspiRoles::ScrollPane:
    case AtspiRoles::SplitPane:
    case AtspiRoles::Viewport:
    case AtspiRoles::Section:
    case AtspiRoles::Grouping:
    case AtspiRoles::RedundantObject:
        return Names::GroupRole;
    case AtspiRoles::Application:
        return QStringLiteral("AXApplication");
    case AtspiRoles::Invalid:
        return {};
    default:
        return AtspiRoles::name(atspiRole);
    }
}

// Matching ignores case, so Click and ACTIVATE both become the press action, and showmenu or popup
// the show-menu action. Anything else keeps its spelling unchanged, case included.
QString AtspiBusElement::actionName(const QString &atspiAction)
{
    const QString folded = atspiAction.toLower();
    if (folded == QLatin1String("press") || folded == QLatin1String("click") || folded == QLatin1String("activate"))
        return Names::PressAction;
    if (folded == QLatin1String("showmenu") || folded == QLatin1String("popup"))
        return Names::ShowMenuAction;
    return atspiAction;
}

// Builds, but does not send, the call that reads one field. Its reply is what storeReply parses
// for that field.
QDBusMessage AtspiBusElement::request(Field field) const
{
    const auto call = [this](const QString &interface, const QString &method) {
        return QDBusMessage::createMethodCall(m_service, m_path, interface, method);
    };
    const auto property = [&call](const QString &name) {
        QDBusMessage message = call(PropertiesInterface, QStringLiteral("Get"));
        message << AccessibleInterface << name;
        return message;
    };
    switch (field) {
    case Field::Role:
        return call(AccessibleInterface, QStringLiteral("GetRole"));
    case Field::Extents: {
        QDBusMessage message = call(ComponentInterface, QStringLiteral("GetExtents"));
        // The coordinate type follows windowRelative(); onScreen later adds the window origin to
        // undo it.
        message << (windowRelative() ? WindowCoordinates : ScreenCoordinates);
        return message;
    }
    case Field::Relations:
        return call(AccessibleInterface, QStringLiteral("GetRelationSet"));
    case Field::Children:
        return call(AccessibleInterface, QStringLiteral("GetChildren"));
    case Field::Actions:
        return call(ActionInterface, QStringLiteral("GetActions"));
    case Field::Name:
        return property(QStringLiteral("Name"));
    case Field::Description:
        return property(QStringLiteral("Description"));
    case Field::Identifier:
        return property(QStringLiteral("AccessibleId"));
    }
    // Reached only for a value outside Field.
    return {};
}

// A field is known once any reply, good or failed, has been stored. The outer optional records
// that it was asked, while the value inside may itself be empty. Relations count as known through
// m_label.
bool AtspiBusElement::knows(Field field) const
{
    switch (field) {
    case Field::Role:
        return m_role.has_value();
    case Field::Extents:
        return m_extents.has_value();
    case Field::Children:
        return m_children.has_value();
    case Field::Actions:
        return m_actions.has_value();
    case Field::Name:
        return m_name.has_value();
    case Field::Description:
        return m_description.has_value();
    case Field::Identifier:
        return m_identifier.has_value();
    case Field::Relations:
        return m_label.has_value();
    }
    return false;
}

// Caches a reply obtained elsewhere, so that a later ensure finds the field known and makes no
// call.
void AtspiBusElement::store(Field field, const QDBusMessage &reply)
{
    storeReply(field, reply);
}

// Marks the field as asked without an answer. The empty message fails every reader, so the role
// becomes known but absent, children an empty list and the label null, and the bus is never asked
// for them.
void AtspiBusElement::storeMissing(Field field)
{
    storeReply(field, QDBusMessage());
}

// Const so that the const readers can fill the cache lazily.
void AtspiBusElement::storeReply(Field field, const QDBusMessage &reply) const
{
    switch (field) {
    case Field::Role:
        m_role = roleOf(reply);
        break;
    case Field::Extents:
        m_extents = extentsOf(reply);
        break;
    case Field::Children: {
        AccessibleElementList children;
        for (const Reference &reference : referencesOf(reply)) {
            // Below a window, each child shares this element's Coordinates, so one setWindowOrigin
            // places them all. A child of the application gets its own Coordinates without an
            // origin, one per window. A child whose coordinates are already set keeps them.
            const std::shared_ptr<AtspiBusElement> child = makeElement(reference.service, reference.path);
            // An application's children are its windows, each measured from itself; further
            // down an element lies in its parent's window.
            if (!child->m_coordinates && m_coordinates)
                child->m_coordinates = m_application ? std::make_shared<Coordinates>(Coordinates{m_coordinates->windowRelative, {}})
                                                     : m_coordinates;
            children.append(child);
        }
        m_children = children;
        break;
    }
    case Field::Relations: {
        const std::optional<Reference> label = labelOf(reply);
        // A missing label is stored as a null pointer, so the field counts as known even when
        // nothing labels the element.
        m_label = label ? makeElement(label->service, label->path) : nullptr;
        break;
    }
    case Field::Actions:
        m_actions = actionsOf(reply);
        break;
    case Field::Name:
        m_name = textOf(reply);
        break;
    case Field::Description:
        m_description = textOf(reply);
        break;
    case Field::Identifier: {
        // Toolkits that do not know accessible ids answer with an empty one; that is
        // "no identifier" rather than an identifier that is empty.
        std::optional<QString> identifier = textOf(reply);
        if (identifier && identifier->isEmpty())
            identifier.reset();
        m_identifier = identifier;
        break;
    }
    }
}

// A factory, when set, makes the objects for other elements. Without one, they are new
// AtspiBusElements on the same bus.
std::shared_ptr<AtspiBusElement> AtspiBusElement::makeElement(const QString &service, const QString &path) const
{
    return m_factory ? m_factory(service, path) : std::make_shared<AtspiBusElement>(m_bus, service, path);
}

// Turning this on gives fresh Coordinates with no origin, so extents stay unknown until
// setWindowOrigin. Turning it off drops them, and extents are asked and used as screen
// coordinates.
void AtspiBusElement::setWindowRelative(bool windowRelative)
{
    m_coordinates = windowRelative ? std::make_shared<Coordinates>(Coordinates{true, {}}) : nullptr;
}

// Changes the shared Coordinates in place, so every descendant sharing them moves too. On an
// element that is not window-relative it does nothing.
void AtspiBusElement::setWindowOrigin(QPointF origin)
{
    if (m_coordinates)
        m_coordinates->windowOrigin = origin;
}

std::optional<QRectF> AtspiBusElement::extents() const
{
    return onScreen(reportedExtents());
}

// Screen extents pass unchanged; window-relative ones are shifted by the origin. For example, (5,
// 8, 20, 10) in a window at (100, 40) becomes (105, 48, 20, 10).
std::optional<QRectF> AtspiBusElement::onScreen(const std::optional<QRectF> &reported) const
{
    if (!reported || !windowRelative())
        return reported;
    // Where the window is not known, neither is the element: better no place than a wrong one.
    if (!m_coordinates->windowOrigin)
        return std::nullopt;
    return reported->translated(*m_coordinates->windowOrigin);
}

// The title is the Name of the element that labels this one. No label, or a label that is this
// very element, gives an empty title.
QString AtspiBusElement::labelText() const
{
    ensure(Field::Relations);
    const std::shared_ptr<AtspiBusElement> labelling = *m_label;
    if (!labelling || labelling.get() == this)
        return {};
    labelling->ensure(Field::Name);
    return labelling->name().value_or(QString());
}

// Asks the bus daemon which process owns the service, and caches the answer. 0 stands for unknown,
// so a failed call is made again next time.
qint64 AtspiBusElement::processId() const
{
    if (m_processId != 0)
        return m_processId;
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
    message << m_service;
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, MessageTimeoutMs);
    if (isReply(reply))
        m_processId = reply.arguments().constFirst().toUInt();
    return m_processId;
}

// The only on-demand fetch: one blocking call bounded by MessageTimeoutMs. Its reply, or its
// failure, is cached for the element's life.
void AtspiBusElement::ensure(Field field) const
{
    if (!knows(field))
        storeReply(field, m_bus.call(request(field), QDBus::Block, MessageTimeoutMs));
}

// Maps attribute names onto cached fields, fetching each on first use. The application object
// answers its role without the bus, offers its children also as the extras menu bar, and has no
// title. Description is the AT-SPI Name and Help its Description. Unknown names give the empty
// value.
AccessibleValue AtspiBusElement::attribute(const QString &name) const
{
    if (name == Names::Role) {
        if (m_application)
            return QStringLiteral("AXApplication");
        ensure(Field::Role);
        return valueOrNothing(*m_role);
    }
    if (name == Names::Children || (name == Names::ExtrasMenuBar && m_application)) {
        ensure(Field::Children);
        return *m_children;
    }
    if (name == Names::Description) {
        ensure(Field::Name);
        return valueOrNothing(*m_name);
    }
    if (name == Names::Title) {
        if (m_application)
            return std::monostate{};
        return labelText();
    }
    if (name == Names::Help) {
        ensure(Field::Description);
        return valueOrNothing(*m_description);
    }
    if (name == Names::Identifier) {
        ensure(Field::Identifier);
        return valueOrNothing(*m_identifier);
    }
    if (name == Names::Position || name == Names::Size) {
        ensure(Field::Extents);
        // Position and size both come from the converted extents, so a window-relative element
        // without an origin yet has neither.
        const std::optional<QRectF> onScreen = extents();
        if (!onScreen)
            return std::monostate{};
        if (name == Names::Position)
            return onScreen->topLeft();
        return onScreen->size();
    }
    return std::monostate{};
}

// The application object has no actions. A failed Actions reply, such as from an element without
// the Action interface, also gives an empty list rather than nothing.
std::optional<QStringList> AtspiBusElement::actionNames() const
{
    if (m_application)
        return QStringList();
    ensure(Field::Actions);
    if (!*m_actions)
        return QStringList(); // no action interface
    QStringList names;
    for (const QString &name : std::as_const(**m_actions))
        names.append(actionName(name));
    return names;
}

bool AtspiBusElement::performAction(const QString &name)
{
    if (m_application)
        return false;
    // pressOnPanel gives nothing only when the element is not on the panel; only then does a press
    // fall through to DoAction.
    if (name == Names::PressAction) {
        if (const std::optional<bool> pressed = pressOnPanel())
            return *pressed;
    }
    // Read afresh: the application may have changed its actions since the walk.
    const std::optional<QStringList> current = actionsOf(m_bus.call(request(Field::Actions), QDBus::Block, MessageTimeoutMs));
    if (!current)
        return false;
    // The first action whose name folds to the one asked for wins: with actions click and press, a
    // press request runs index 0.
    qsizetype index = -1;
    for (qsizetype candidate = 0; candidate < current->size() && index < 0; ++candidate) {
        if (actionName(current->at(candidate)) == name)
            index = candidate;
    }
    if (index < 0)
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, ActionInterface, QStringLiteral("DoAction"));
    message << int(index);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, MessageTimeoutMs);
    // DoAction must reply true; an error or false counts as not performed.
    return isReply(reply) && reply.arguments().constFirst().toBool();
}

// Three outcomes. Nothing when the element has no known place or X11PointerPress::onPanel rejects
// it. False when a fresh read of its extents differs from the cached one. Otherwise, the result of
// the click.
std::optional<bool> AtspiBusElement::pressOnPanel()
{
    ensure(Field::Extents);
    const std::optional<QRectF> seen = extents();
    if (!seen || !X11PointerPress::onPanel(seen->toRect()))
        return std::nullopt;
    // Read again right before the click, so that it lands on the control the user saw and
    // nowhere else: a control that has gone or moved since is not pressed.
    const std::optional<QRectF> now = onScreen(extentsOf(m_bus.call(request(Field::Extents), QDBus::Block, MessageTimeoutMs)));
    if (!now || *now != *seen)
        return false;
    return X11PointerPress::click(now->toRect());
}

} // namespace Tavelin
