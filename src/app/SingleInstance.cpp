#include "app/SingleInstance.h"

#include "ControlProxy.h"
#include "app/ControlBus.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingReply>

namespace Tavelin {

SingleInstance::Outcome SingleInstance::claim(QDBusConnection bus, int answerTimeoutMs)
{
    if (!bus.isConnected())
        return Outcome::StartAnyway;
    QDBusConnectionInterface *daemon = bus.interface();
    // An owner that quits between our request and our call is asked about again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
            ControlBus::ServiceName, QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid())
            return Outcome::StartAnyway;
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return Outcome::First;

        ControlProxy owner(ControlBus::ServiceName, ControlBus::ObjectPath, bus);
        owner.setTimeout(answerTimeoutMs);
        QDBusPendingReply<> answer = owner.Open(QString());
        answer.waitForFinished();
        if (!answer.isError())
            return Outcome::HandedOver;
        if (answer.error().type() != QDBusError::ServiceUnknown)
            break;
    }
    daemon->registerService(ControlBus::ServiceName, QDBusConnectionInterface::QueueService,
                            QDBusConnectionInterface::DontAllowReplacement);
    return Outcome::StartAnyway;
}

} // namespace Tavelin
