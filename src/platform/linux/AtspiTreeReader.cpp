#include "platform/linux/AtspiTreeReader.h"

#include <QDBusVariant>
#include <QDBusError>
#include <QDBusMessage>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace Tavelin {

namespace {

namespace Names = AccessibleNames;

const QString RegistryService = QStringLiteral("org.a11y.atspi.Registry");
const QString RegistryRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
// How long the bus itself waits for a reply, and how often silence is looked for.
constexpr int BackstopTimeoutMs = 2000;
constexpr int SilenceCheckMs = 10;

bool isControlRole(const QString &role)
{
    return role == Names::ButtonRole || role == Names::MenuButtonRole || role == Names::MenuBarItemRole;
}

bool hasArea(const std::optional<QRectF> &extents)
{
    return extents && extents->width() > 0 && extents->height() > 0;
}

// One property of the application, asked with Get: Qt 6.4 crashes on GetAll for this interface.
QDBusMessage applicationProperty(const QString &service, const QString &name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, RegistryRoot, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    message << QStringLiteral("org.a11y.atspi.Application") << name;
    return message;
}

QString textFrom(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
}

bool isErrorOf(const QDBusMessage &reply, std::initializer_list<QDBusError::ErrorType> types)
{
    return reply.type() == QDBusMessage::ErrorMessage
        && std::find(types.begin(), types.end(), QDBusError(reply).type()) != types.end();
}

// A reply that says the application will not answer anything else either.
bool isSilence(const QDBusMessage &reply)
{
    return isErrorOf(reply, {QDBusError::NoReply, QDBusError::Timeout, QDBusError::TimedOut, QDBusError::ServiceUnknown,
                             QDBusError::Disconnected});
}

// A reply that says the toolkit does not have what was asked for, on any element.
bool lacksProperty(const QDBusMessage &reply)
{
    return isErrorOf(reply, {QDBusError::UnknownInterface, QDBusError::UnknownProperty, QDBusError::UnknownMethod});
}

QDBusMessage processIdRequest(const QString &service)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetConnectionUnixProcessID"));
    message << service;
    return message;
}

qint64 processIdOf(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().constFirst().toUInt();
}

} // namespace

AtspiTreeReader::AtspiTreeReader(const QDBusConnection &bus)
    : m_bus(bus)
{
}

QList<AccessibleApplication> AtspiTreeReader::applications(qint64 excludedProcessId)
{
    AtspiBusElement registry(m_bus, RegistryService, RegistryRoot);
    registry.setFactory([this](const QString &service, const QString &path) {
        auto application = std::make_shared<AtspiBusElement>(m_bus, service, path);
        application->setApplication(true);
        application->setFactory(elementFactory());
        return application;
    });
    registry.store(Field::Children, m_bus.call(registry.request(Field::Children), QDBus::Block, AtspiBusElement::MessageTimeoutMs));
    const AccessibleElementList listed = registry.children();

    QList<AccessibleApplication> entries(listed.size());
    for (qsizetype index = 0; index < listed.size(); ++index)
        readApplication(std::static_pointer_cast<AtspiBusElement>(listed.at(index)), excludedProcessId, entries[index]);
    waitForReplies();

    // Elements read later on demand make their children themselves; the reader is gone by then.
    for (const ElementPtr &element : std::as_const(m_elements)) {
        element->setFactory({});
        element->setProcessId(m_processes.value(element->service()));
    }
    QList<AccessibleApplication> applications;
    for (qsizetype index = 0; index < listed.size(); ++index) {
        static_cast<AtspiBusElement &>(*listed.at(index)).setFactory({});
        if (entries.at(index).processId != 0)
            applications.append(entries.at(index));
    }
    return applications;
}

void AtspiTreeReader::readApplication(const ElementPtr &application, qint64 excludedProcessId, AccessibleApplication &entry)
{
    send(application->service(), processIdRequest(application->service()),
         [this, application, excludedProcessId, &entry](const QDBusMessage &reply) {
             const qint64 processId = processIdOf(reply);
             if (processId == 0 || processId == excludedProcessId)
                 return;
             entry.processId = processId;
             entry.element = application;
             application->setProcessId(processId);
             m_processes.insert(application->service(), processId);
             fetch(application, Field::Name, [application, &entry] {
                 if (const std::optional<QString> name = application->name(); name && !name->isEmpty())
                     entry.localizedName = *name;
             });
             readToolkit(application, processId);
         });
}

void AtspiTreeReader::readToolkit(const ElementPtr &application, qint64 processId)
{
    // Before any extents are asked for: the toolkit decides how they are measured. GTK 4
    // knows where its widgets are in their window, not where the window is.
    const QString service = application->service();
    if (m_silent.contains(service)) {
        readTopLevels(application, processId);
        return;
    }
    send(service, applicationProperty(service, QStringLiteral("ToolkitName")),
         [this, application, processId, service](const QDBusMessage &toolkit) {
             if (textFrom(toolkit).compare(QLatin1String("GTK"), Qt::CaseInsensitive) != 0 || m_silent.contains(service)) {
                 readTopLevels(application, processId);
                 return;
             }
             send(service, applicationProperty(service, QStringLiteral("Version")),
                  [this, application, processId](const QDBusMessage &version) {
                      application->setWindowRelative(textFrom(version).section(QLatin1Char('.'), 0, 0).toInt() >= 4);
                      readTopLevels(application, processId);
                  });
         });
}

void AtspiTreeReader::readTopLevels(const ElementPtr &application, qint64 processId)
{
    fetch(application, Field::Children, [this, application, processId] {
        for (const AccessibleElementPtr &child : application->children()) {
            const auto topLevel = std::static_pointer_cast<AtspiBusElement>(child);
            if (!topLevel->windowRelative()) {
                readNode(topLevel, 0, 0);
                continue;
            }
            // The window's title and size tell which X window it is.
            fetch(topLevel, Field::Name);
            fetch(topLevel, Field::Extents, [this, topLevel, processId] {
                placeWindow(topLevel, processId);
                readNode(topLevel, 0, 0);
            });
        }
    });
}

void AtspiTreeReader::placeWindow(const ElementPtr &topLevel, qint64 processId)
{
    const std::optional<QRectF> reported = topLevel->reportedExtents();
    if (!hasArea(reported))
        return;
    if (!m_windows)
        m_windows = X11Desktop::windows();
    // The application's windows; of those, the one with the title, and of several with the
    // title the one of the size. Anything still ambiguous stays unplaced.
    QList<X11Desktop::Window> candidates;
    for (const X11Desktop::Window &window : std::as_const(*m_windows)) {
        if (window.processId == processId)
            candidates.append(window);
    }
    const auto narrow = [&candidates](const std::function<bool(const X11Desktop::Window &)> &keep) {
        QList<X11Desktop::Window> kept;
        std::copy_if(candidates.cbegin(), candidates.cend(), std::back_inserter(kept), keep);
        if (!kept.isEmpty())
            candidates = kept;
    };
    const QString title = topLevel->name().value_or(QString());
    if (!title.isEmpty())
        narrow([&title](const X11Desktop::Window &window) { return window.title == title; });
    const QSize size = reported->size().toSize();
    narrow([&size](const X11Desktop::Window &window) { return window.frame.size() == size; });
    if (candidates.size() == 1)
        topLevel->setWindowOrigin(QPointF(candidates.first().frame.topLeft()) - reported->topLeft());
}

AtspiTreeReader::ElementPtr AtspiTreeReader::elementFor(const QString &service, const QString &path)
{
    const QString identity = service + QLatin1Char(':') + path;
    ElementPtr &element = m_elements[identity];
    if (!element) {
        element = std::make_shared<AtspiBusElement>(m_bus, service, path);
        element->setFactory(elementFactory());
    }
    return element;
}

AtspiBusElement::Factory AtspiTreeReader::elementFactory()
{
    return [this](const QString &service, const QString &path) { return elementFor(service, path); };
}

bool AtspiTreeReader::inDesktopTopBand(const QRectF &extents) const
{
    return extents.x() < m_desktopRightEdge && extents.right() > 0 && extents.y() < TopBand && extents.bottom() > 0;
}

void AtspiTreeReader::readNode(const ElementPtr &element, int depth, int nesting)
{
    // Shared elements and cycles: the first sighting is the shallowest, as the reading
    // goes level by level.
    const QString identity = element->identity();
    if (m_nodesRead.contains(identity))
        return;
    m_nodesRead.insert(identity);
    fetch(element, Field::Role);
    fetch(element, Field::Extents, [this, element, depth, nesting] {
        const std::optional<QRectF> extents = element->extents();
        const QString role = element->roleName();
        if (isControlRole(role)) {
            if (extents && extents->x() >= 0 && extents->x() < m_desktopRightEdge && extents->y() >= 0
                && extents->y() < TopBand && extents->width() > 0)
                readControl(element);
            return;
        }
        if (nesting >= MaximumNesting)
            return;
        // Only top-level elements inside the top band can be menu bar strips.
        if (depth == 0 && !(extents && extents->y() >= 0 && extents->bottom() <= TopBand))
            return;
        // A container near the top starts the count afresh; one elsewhere holds nothing wanted.
        if (role == Names::GroupRole && hasArea(extents)) {
            if (inDesktopTopBand(*extents))
                readChildren(element, 1, nesting + 1);
            return;
        }
        if (depth < MaximumDepth)
            readChildren(element, depth + 1, nesting + 1);
    });
}

void AtspiTreeReader::readChildren(const ElementPtr &element, int depth, int nesting)
{
    fetch(element, Field::Children, [this, element, depth, nesting] {
        const AccessibleElementList children = element->children();
        const qsizetype count = std::min<qsizetype>(children.size(), MaximumChildren);
        for (qsizetype index = 0; index < count; ++index)
            readNode(std::static_pointer_cast<AtspiBusElement>(children.at(index)), depth, nesting);
    });
}

void AtspiTreeReader::readControl(const ElementPtr &element)
{
    fetch(element, Field::Actions);
    readTitle(element);
    readIdentifier(element);
}

void AtspiTreeReader::readTitle(const ElementPtr &element)
{
    // The name; without one, what labels the element, then its description.
    fetch(element, Field::Name, [this, element] {
        if (!element->name().value_or(QString()).isEmpty())
            return;
        fetch(element, Field::Relations, [this, element] {
            if (const ElementPtr label = element->label())
                fetch(label, Field::Name);
        });
        fetch(element, Field::Description);
    });
}

void AtspiTreeReader::readIdentifier(const ElementPtr &element)
{
    // A toolkit without the property answers the same for every element, which would
    // otherwise be a call per control for nothing.
    const QString service = element->service();
    const auto wanted = [this, service] { return !m_withoutIdentifiers.contains(service); };
    if (m_silent.contains(service) || !wanted()) {
        element->storeMissing(Field::Identifier);
        return;
    }
    send(
        service, element->request(Field::Identifier),
        [this, element, service](const QDBusMessage &reply) {
            element->store(Field::Identifier, reply);
            if (lacksProperty(reply))
                m_withoutIdentifiers.insert(service);
        },
        wanted);
}

void AtspiTreeReader::fetch(const ElementPtr &element, Field field, const std::function<void()> &then)
{
    if (element->knows(field) || m_silent.contains(element->service())) {
        if (!element->knows(field))
            element->storeMissing(field);
        if (then)
            then();
        return;
    }
    send(element->service(), element->request(field), [element, field, then](const QDBusMessage &reply) {
        element->store(field, reply);
        if (then)
            then();
    });
}

void AtspiTreeReader::send(const QString &service, const QDBusMessage &message, Handler handler,
                           std::function<bool()> stillWanted)
{
    Channel &channel = m_channels[service];
    channel.waiting.push_back({message, std::move(handler), std::move(stillWanted)});
    pump(service, channel);
}

void AtspiTreeReader::pump(const QString &service, Channel &channel)
{
    while (!channel.waiting.empty() && channel.outstanding.size() < CallsInFlight) {
        Call call = std::move(channel.waiting.front());
        channel.waiting.pop_front();
        if (m_silent.contains(service) || (call.stillWanted && !call.stillWanted())) {
            call.handler(QDBusMessage()); // read as missing
            continue;
        }
        if (channel.outstanding.empty())
            channel.lastHeard.start();
        // The bus's own time-out is only a backstop: silence is judged per application.
        auto watcher = std::make_unique<QDBusPendingCallWatcher>(m_bus.asyncCall(call.message, BackstopTimeoutMs));
        // The watcher lives in this thread, so its reply is handled here, by waitForReplies' loop.
        QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, watcher.get(),
                         [this, service](QDBusPendingCallWatcher *finished) { handleReply(service, finished); });
        channel.outstanding.push_back({std::move(watcher), std::move(call.handler)});
        ++m_outstanding;
    }
}

void AtspiTreeReader::waitForReplies()
{
    if (m_outstanding == 0)
        return;
    // Every call ends, with a reply or at its time-out, so the loop always ends.
    QEventLoop replies;
    QTimer silence;
    QObject::connect(&silence, &QTimer::timeout, &replies, [this] { giveUpSilentApplications(); });
    silence.start(SilenceCheckMs);
    m_replies = &replies;
    replies.exec();
    m_replies = nullptr;
    m_answered.clear();
}

void AtspiTreeReader::handleReply(const QString &service, const QDBusPendingCallWatcher *watcher)
{
    Channel &channel = m_channels[service];
    const auto found = std::find_if(channel.outstanding.begin(), channel.outstanding.end(),
                                    [watcher](const Pending &pending) { return pending.watcher.get() == watcher; });
    if (found == channel.outstanding.end())
        return;
    Pending pending = std::move(*found);
    channel.outstanding.erase(found);
    --m_outstanding;
    const QDBusMessage reply = pending.watcher->reply();
    // Its signal is still being delivered: destroyed once the waiting is over.
    m_answered.push_back(std::move(pending.watcher));
    if (isSilence(reply))
        m_silent.insert(service);
    else
        channel.lastHeard.start();
    pending.handler(reply);
    pump(service, channel);
    finishIfAnswered();
}

void AtspiTreeReader::giveUpSilentApplications()
{
    for (auto &[service, channel] : m_channels) {
        if (channel.outstanding.empty() || !channel.lastHeard.hasExpired(SilenceTimeoutMs))
            continue;
        // An answer already in but not yet handled (this thread was waiting for a core)
        // is a sign of life.
        if (std::any_of(channel.outstanding.cbegin(), channel.outstanding.cend(),
                        [](const Pending &pending) { return pending.watcher->isFinished(); })) {
            channel.lastHeard.start();
            continue;
        }
        m_silent.insert(service);
        // What it would have answered reads as missing; calls that handlers add for it are
        // answered the same way by pump, without being sent.
        std::deque<Pending> abandoned = std::move(channel.outstanding);
        channel.outstanding.clear();
        m_outstanding -= qsizetype(abandoned.size());
        for (Pending &pending : abandoned) {
            pending.watcher->disconnect();
            m_answered.push_back(std::move(pending.watcher));
            pending.handler(QDBusMessage());
        }
        pump(service, channel);
    }
    finishIfAnswered();
}

void AtspiTreeReader::finishIfAnswered()
{
    if (m_outstanding == 0 && m_replies)
        m_replies->quit();
}

} // namespace Tavelin
