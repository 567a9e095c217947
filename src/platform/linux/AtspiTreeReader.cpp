#include "platform/linux/AtspiTreeReader.h"

#include <QDBusError>
#include <QDBusMessage>

#include <algorithm>

namespace Tavelin {

namespace {

namespace Names = AccessibleNames;

const QString RegistryService = QStringLiteral("org.a11y.atspi.Registry");
const QString RegistryRoot = QStringLiteral("/org/a11y/atspi/accessible/root");

bool isControlRole(const QString &role)
{
    return role == Names::ButtonRole || role == Names::MenuButtonRole || role == Names::MenuBarItemRole;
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
    for (const ElementPtr &element : std::as_const(m_elements))
        element->setFactory({});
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
             fetch(application, Field::Name, [application, &entry] {
                 const AccessibleValue name = application->attribute(Names::Title);
                 if (const QString *text = std::get_if<QString>(&name); text && !text->isEmpty())
                     entry.localizedName = *text;
             });
             fetch(application, Field::Children, [this, application] {
                 for (const AccessibleElementPtr &topLevel : application->children())
                     readNode(std::static_pointer_cast<AtspiBusElement>(topLevel), 0);
             });
         });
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

void AtspiTreeReader::readNode(const ElementPtr &element, int depth)
{
    // Shared elements and cycles: the first sighting is the shallowest, as the reading
    // goes level by level.
    const QString identity = element->identity();
    if (m_nodesRead.contains(identity))
        return;
    m_nodesRead.insert(identity);
    fetch(element, Field::Role);
    fetch(element, Field::Extents, [this, element, depth] {
        const std::optional<QRectF> extents = element->extents();
        if (isControlRole(element->roleName())) {
            if (extents && extents->x() >= 0 && extents->x() < m_desktopRightEdge && extents->y() >= 0
                && extents->y() < TopBand && extents->width() > 0)
                readControl(element);
            return;
        }
        // Only top-level elements inside the top band can be menu bar strips.
        const bool inTopBand = extents && extents->y() >= 0 && extents->bottom() <= TopBand;
        if (depth < MaximumDepth && (depth > 0 || inTopBand))
            readChildren(element, depth);
    });
}

void AtspiTreeReader::readChildren(const ElementPtr &element, int depth)
{
    fetch(element, Field::Children, [this, element, depth] {
        const AccessibleElementList children = element->children();
        const qsizetype count = std::min<qsizetype>(children.size(), MaximumChildren);
        for (qsizetype index = 0; index < count; ++index)
            readNode(std::static_pointer_cast<AtspiBusElement>(children.at(index)), depth + 1);
    });
}

void AtspiTreeReader::readControl(const ElementPtr &element)
{
    for (const Field field : {Field::Actions, Field::Description, Field::Name})
        fetch(element, field);
    readIdentifier(element);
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
    if (m_silent.contains(element->service())) {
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
        if (m_silent.contains(service) || (call.stillWanted && !call.stillWanted()))
            call.handler(QDBusMessage()); // read as missing
        else
            channel.outstanding.push_back(
                {m_bus.asyncCall(call.message, AtspiBusElement::MessageTimeoutMs), std::move(call.handler), m_sent++});
    }
}

void AtspiTreeReader::waitForReplies()
{
    // Replies are handled as they arrive, those of one application in the order of its
    // calls. Only when none has arrived does the reader wait, for the oldest call, so that
    // a slow application holds up nobody else.
    for (;;) {
        Channel *oldest = nullptr;
        QString oldestService;
        bool handled = false;
        for (auto &[service, channel] : m_channels) {
            if (channel.outstanding.empty())
                continue;
            if (channel.outstanding.front().call.isFinished()) {
                handleFirstReply(service, channel);
                handled = true;
            } else if (!oldest || channel.outstanding.front().sequence < oldest->outstanding.front().sequence) {
                oldest = &channel;
                oldestService = service;
            }
        }
        if (handled)
            continue;
        if (!oldest)
            return;
        handleFirstReply(oldestService, *oldest);
    }
}

void AtspiTreeReader::handleFirstReply(const QString &service, Channel &channel)
{
    Pending pending = std::move(channel.outstanding.front());
    channel.outstanding.pop_front();
    pending.call.waitForFinished();
    const QDBusMessage reply = pending.call.reply();
    if (isSilence(reply))
        m_silent.insert(service);
    pending.handler(reply);
    pump(service, channel);
}

} // namespace Tavelin
