/*
 * Fakes for the accessibility layer used by tests. FakeElement keeps attributes in a hash, and
 * performAction records each name under a mutex so presses from worker threads can be inspected.
 * The control and group helpers build leaf and container elements, and fakeApplication nests a
 * menu bar group under an application group. FakeAccessibility counts scans, leaves out the
 * excluded process, and while gated blocks each scan on a semaphore until openGate.
 */
#include "AccessibleFakes.h"

#include <QMutexLocker>
#include <QUuid>

namespace Tavelin::Testing {

// An empty identity gets a fresh UUID, so default-built elements never share one.
FakeElement::FakeElement(QString identity)
    : m_identity(identity.isEmpty() ? QUuid::createUuid().toString() : std::move(identity))
{
}

std::shared_ptr<FakeElement> FakeElement::control(const QString &role, QRectF frame, std::optional<QStringList> actions)
{
    auto element = std::make_shared<FakeElement>();
    element->set(AccessibleNames::Role, role);
    element->set(AccessibleNames::Position, frame.topLeft());
    element->set(AccessibleNames::Size, frame.size());
    element->actions = std::move(actions);
    return element;
}

std::shared_ptr<FakeElement> FakeElement::group(const AccessibleElementList &children, const QString &role)
{
    auto element = std::make_shared<FakeElement>();
    element->set(AccessibleNames::Role, role);
    element->set(AccessibleNames::Children, children);
    return element;
}

bool FakeElement::performAction(const QString &name)
{
    QMutexLocker locker(&m_mutex);
    m_performed.append(name);
    // The name is recorded even on failure; success needs performSucceeds, a present action list,
    // and the name in that list, so nullopt actions always fail.
    return performSucceeds && actions && actions->contains(name);
}

QStringList FakeElement::performed() const
{
    QMutexLocker locker(&m_mutex);
    return m_performed;
}

AccessibleApplication fakeApplication(qint64 processId, const AccessibleElementList &menuBarChildren,
                                      std::optional<QString> name)
{
    auto application = FakeElement::group({}, QStringLiteral("AXApplication"));
    application->set(AccessibleNames::ExtrasMenuBar, AccessibleElementPtr(FakeElement::group(menuBarChildren, QStringLiteral("AXMenuBar"))));
    return AccessibleApplication{processId, QString(), std::move(name), QIcon(), application};
}

bool FakeAccessibility::openSettings(const QUrl &url)
{
    openedSettings.append(url);
    return settingsOpen;
}

QList<AccessibleApplication> FakeAccessibility::applications(qint64 excludedProcessId)
{
    // Counted before the gate wait, so a test can see a scan in flight while it is blocked.
    ++scans;
    if (m_gated)
        m_gate.acquire();
    QList<AccessibleApplication> result;
    for (const AccessibleApplication &application : std::as_const(apps)) {
        if (application.processId != excludedProcessId)
            result.append(application);
    }
    return result;
}

void FakeAccessibility::openGate()
{
    // The flag is cleared before releasing, so scans that arrive later skip the semaphore
    // entirely.
    m_gated = false;
    m_gate.release(1000);
}

} // namespace Tavelin::Testing
