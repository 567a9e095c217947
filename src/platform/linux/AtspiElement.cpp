/*
 * Wraps a libatspi accessible as an AccessibleElement and answers attribute, action-name and
 * action requests with synchronous libatspi calls. attribute, actionNames and performAction each
 * take an AtspiSession lock, answer nothing when the bus is unreachable, and hand over to a Locked
 * variant that assumes the lock is held. roleName and actionName translate AT-SPI roles and
 * actions into the AX vocabulary. Children and applications are wrapped in new elements, each
 * owning one reference to its accessible, which it hands back to the session when destroyed;
 * extents are read once and cached.
 */
#include "platform/linux/AtspiElement.h"

#include "platform/linux/AtspiSession.h"

#include <atspi/atspi.h>

#include <memory>

namespace Tavelin {

namespace {

namespace Names = AccessibleNames;

// A bound on what one element may cost; far above what a menu bar strip holds.
constexpr int ChildrenReadLimit = 1024;

// Once a call sets the error, failed() stays true until the holder is destroyed, so each libatspi
// call below gets a fresh holder.
struct GErrorHolder
{
    GError *error = nullptr;
    ~GErrorHolder() { g_clear_error(&error); }
    GError **out() { return &error; }
    bool failed() const { return error != nullptr; }
};

// Takes ownership of a g_malloc'ed string.
std::optional<QString> takeString(gchar *text, const GErrorHolder &error)
{
    // The string is freed on every return path, including the error path where libatspi may still
    // have returned text.
    std::unique_ptr<gchar, decltype(&g_free)> owned(text, g_free);
    if (error.failed() || !text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// Every AtspiAccessible implements libatspi's interface types; asking the application
// whether it implements one first costs a round trip per element. Calling straight away
// answers the same question: an application without the interface returns an error.
AtspiComponent *componentOf(AtspiAccessible *accessible)
{
    return ATSPI_COMPONENT(accessible);
}

AtspiAction *actionOf(AtspiAccessible *accessible)
{
    return ATSPI_ACTION(accessible);
}

AccessibleValue textOrNothing(const std::optional<QString> &text)
{
    // An empty string stays a value here; only a failed call or a null string reads as missing.
    if (text)
        return *text;
    return std::monostate{};
}

} // namespace

AtspiElement::AtspiElement(AtspiAccessible *accessible, Kind kind)
    : m_accessible(accessible)
    , m_kind(kind)
{
    // An accessible without an application or path gets empty parts, e.g. an identity that starts
    // with ':', rather than a null dereference.
    const AtspiObject *object = ATSPI_OBJECT(accessible);
    const char *bus = object->app && object->app->bus_name ? object->app->bus_name : "";
    m_identity = QString::fromUtf8(bus) + QLatin1Char(':') + QString::fromUtf8(object->path ? object->path : "");
}

AtspiElement::~AtspiElement()
{
    // The reference is only queued, so a destructor on any thread never waits for the session
    // lock; the next lock holder unrefs it.
    AtspiSession::instance().release(m_accessible);
}

QString AtspiElement::roleName(int atspiRole)
{
    switch (atspiRole) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return Names::ButtonRole;
    case ATSPI_ROLE_MENU:
        return Names::MenuButtonRole;
    case ATSPI_ROLE_MENU_ITEM:
        return Names::MenuBarItemRole;
    case ATSPI_ROLE_MENU_BAR:
        return Names::MenuBarRole;
    case ATSPI_ROLE_APPLICATION:
        return QStringLiteral("AXApplication");
    case ATSPI_ROLE_INVALID:
        return {};
    // Any role not mapped above falls back to libatspi's own name for it, copied before the gchar
    // string is freed.
    default: {
        std::unique_ptr<gchar, decltype(&g_free)> name(atspi_role_get_name(static_cast<AtspiRole>(atspiRole)), g_free);
        return name ? QString::fromUtf8(name.get()) : QString();
    }
    }
}

QString AtspiElement::actionName(const QString &atspiAction)
{
    // The comparison ignores case, so "Click" and "ACTIVATE" both become the press action; unknown
    // names come back unchanged, in their original case.
    const QString folded = atspiAction.toLower();
    if (folded == QLatin1String("press") || folded == QLatin1String("click") || folded == QLatin1String("activate"))
        return Names::PressAction;
    if (folded == QLatin1String("showmenu") || folded == QLatin1String("popup"))
        return Names::ShowMenuAction;
    return atspiAction;
}

AccessibleValue AtspiElement::attribute(const QString &name) const
{
    AtspiSession::Lock lock(AtspiSession::instance());
    if (!lock.isConnected())
        return std::monostate{};
    return attributeLocked(name);
}

AccessibleValue AtspiElement::attributeLocked(const QString &name) const
{
    GErrorHolder error;
    if (name == Names::Role) {
        // Application elements answer their role without a call to the application.
        if (m_kind == Kind::Application)
            return QStringLiteral("AXApplication");
        const AtspiRole role = atspi_accessible_get_role(m_accessible, error.out());
        if (error.failed())
            return std::monostate{};
        return roleName(role);
    }
    // For an application, ExtrasMenuBar is the same list as its children, its top-level elements.
    if (name == Names::Children || (name == Names::ExtrasMenuBar && m_kind == Kind::Application))
        return childrenLocked();
    if (name == Names::Title)
        return textOrNothing(takeString(atspi_accessible_get_name(m_accessible, error.out()), error));
    if (name == Names::Description)
        return textOrNothing(takeString(atspi_accessible_get_description(m_accessible, error.out()), error));
    if (name == Names::Identifier) {
        // Toolkits that do not know accessible ids answer with an empty one; that is
        // "no identifier" rather than an identifier that is empty.
        const std::optional<QString> id = takeString(atspi_accessible_get_accessible_id(m_accessible, error.out()), error);
        if (!id || id->isEmpty())
            return std::monostate{};
        return *id;
    }
    // Position and Size share the cached extents, so asking for both costs one call.
    if (name == Names::Position || name == Names::Size) {
        const std::optional<QRectF> extents = extentsLocked();
        if (!extents)
            return std::monostate{};
        if (name == Names::Position)
            return extents->topLeft();
        return extents->size();
    }
    return std::monostate{};
}

AccessibleElementList AtspiElement::childrenLocked() const
{
    GErrorHolder error;
    const int count = atspi_accessible_get_child_count(m_accessible, error.out());
    AccessibleElementList children;
    // A failed count or a count of zero or less gives an empty list; a count of 5000 reads only
    // the first 1024 children.
    if (error.failed() || count <= 0)
        return children;
    const int readable = std::min(count, ChildrenReadLimit);
    children.reserve(readable);
    for (int index = 0; index < readable; ++index) {
        GErrorHolder childError;
        AtspiAccessible *child = atspi_accessible_get_child_at_index(m_accessible, index, childError.out());
        if (childError.failed() || !child) {
            // The rest have most likely gone with it.
            if (child)
                g_object_unref(child);
            break;
        }
        // The child reference returned by libatspi is taken over by the new element.
        children.append(std::make_shared<AtspiElement>(child, Kind::Node));
    }
    return children;
}

std::optional<AccessibleApplication> AtspiElement::asApplicationLocked(qint64 excludedProcessId) const
{
    GErrorHolder error;
    const guint processId = atspi_accessible_get_process_id(m_accessible, error.out());
    // A failed call or process id 0 means the application has gone; the excluded process is left
    // out as well.
    if (error.failed() || processId == 0 || qint64(processId) == excludedProcessId)
        return std::nullopt;
    GErrorHolder nameError;
    std::optional<QString> name = takeString(atspi_accessible_get_name(m_accessible, nameError.out()), nameError);
    // An empty name is treated as no name.
    if (name && name->isEmpty())
        name.reset();

    AccessibleApplication application;
    application.processId = processId;
    application.localizedName = name;
    // The new element needs a reference of its own, since this element releases its own when
    // destroyed.
    application.element = std::make_shared<AtspiElement>(ATSPI_ACCESSIBLE(g_object_ref(m_accessible)), Kind::Application);
    return application;
}

std::optional<QRectF> AtspiElement::extentsLocked() const
{
    if (m_extents)
        return *m_extents;
    // Marked read before the call, so a failed read is cached as missing and not retried on later
    // asks.
    m_extents.emplace(std::nullopt);
    GErrorHolder error;
    std::unique_ptr<AtspiRect, decltype(&g_free)> rect(
        atspi_component_get_extents(componentOf(m_accessible), ATSPI_COORD_TYPE_SCREEN, error.out()), g_free);
    if (error.failed() || !rect)
        return std::nullopt;
    m_extents.emplace(QRectF(rect->x, rect->y, rect->width, rect->height));
    return *m_extents;
}

std::optional<QStringList> AtspiElement::actionNames() const
{
    AtspiSession::Lock lock(AtspiSession::instance());
    if (!lock.isConnected())
        return std::nullopt;
    return actionNamesLocked();
}

std::optional<QStringList> AtspiElement::actionNamesLocked() const
{
    // Applications have no actions: an empty list, not an unknown one.
    if (m_kind == Kind::Application)
        return QStringList();
    AtspiAction *action = actionOf(m_accessible);
    GErrorHolder error;
    const int count = atspi_action_get_n_actions(action, error.out());
    if (error.failed())
        return QStringList(); // no action interface
    QStringList names;
    for (int index = 0; index < count; ++index) {
        GErrorHolder nameError;
        const std::optional<QString> name = takeString(atspi_action_get_action_name(action, index, nameError.out()), nameError);
        // One unreadable name makes the whole list unknown, since a list with gaps would give
        // indices that no longer match the application's.
        if (!name)
            return std::nullopt;
        names.append(actionName(*name));
    }
    return names;
}

bool AtspiElement::performAction(const QString &name)
{
    AtspiSession::Lock lock(AtspiSession::instance());
    if (!lock.isConnected() || m_kind == Kind::Application)
        return false;
    // Cache updates and events already received are handled first, so the action names read next
    // take them into account.
    lock.dispatchPending();
    const std::optional<QStringList> names = actionNamesLocked();
    // Names are compared after translation, so when both "press" and "click" are present,
    // "AXPress" performs the first of them.
    const qsizetype index = names ? names->indexOf(name) : -1;
    if (index < 0)
        return false;
    GErrorHolder error;
    // Success needs both a true result from the application and no error.
    const gboolean done = atspi_action_do_action(actionOf(m_accessible), int(index), error.out());
    return done && !error.failed();
}

} // namespace Tavelin
