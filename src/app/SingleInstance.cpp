#include "app/SingleInstance.h"

#include "ControlProxy.h"
#include "app/ControlBus.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QThread>

namespace Tavelin {

namespace {

// How often a launch asks again an owner that has the name but not yet its control object.
constexpr int StartingOwnerPollMs = 100;

// The owner has the name and is building the app: its control object is not on the bus yet.
bool isStarting(const QDBusError &error)
{
    return error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownInterface
        || error.type() == QDBusError::UnknownMethod;
}

} // namespace

int SingleInstance::answerTimeoutMs()
{
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("TAVELIN_INSTANCE_ANSWER_TIMEOUT_MS", &ok);
    return ok && configured > 0 ? configured : AnswerTimeoutMs;
}

SingleInstance::Outcome SingleInstance::claim(QDBusConnection bus, int answerTimeoutMs, uint *silentOwner)
{
    if (!bus.isConnected())
        return Outcome::NoBus;
    QDBusConnectionInterface *daemon = bus.interface();
    const QDeadlineTimer deadline(answerTimeoutMs);
    for (;;) {
        // Never queued: a launch waiting in line for the name would take it over later and
        // show a second bar.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
            ControlBus::ServiceName, QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return Outcome::First;

        if (silentOwner) {
            const QDBusReply<uint> pid = daemon->servicePid(ControlBus::ServiceName);
            *silentOwner = pid.isValid() ? pid.value() : 0;
        }
        const int remaining = int(deadline.remainingTime());
        if (remaining <= 0)
            return Outcome::OwnerSilent;
        ControlProxy owner(ControlBus::ServiceName, ControlBus::ObjectPath, bus);
        owner.setTimeout(remaining);
        QDBusPendingReply<> answer = owner.Open(QString());
        answer.waitForFinished();
        if (!answer.isError())
            return Outcome::HandedOver;
        const QDBusError error = answer.error();
        // Gone in the meantime: the name may be free now.
        if (error.type() == QDBusError::ServiceUnknown)
            continue;
        if (!isStarting(error) || deadline.hasExpired())
            return Outcome::OwnerSilent;
        QThread::msleep(StartingOwnerPollMs);
    }
}

QString SingleInstance::silentOwnerMessage(uint ownerPid)
{
    const QString who = ownerPid ? QStringLiteral("process %1").arg(ownerPid) : QStringLiteral("another process");
    return QStringLiteral("tavelin: %1 holds the bus name %2 and does not answer; not starting a second Tavelin. "
                          "Quit it and launch again.\n")
        .arg(who, ControlBus::ServiceName);
}

} // namespace Tavelin
