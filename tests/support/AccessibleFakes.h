#pragma once

#include "platform/Accessibility.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>

#include <atomic>

namespace Tavelin::Testing {

// An element of a hand-built accessibility tree. Safe to press from a worker thread.
class FakeElement final : public AccessibleElement
{
public:
    explicit FakeElement(QString identity = {});

    // A control with the given role, frame and actions.
    static std::shared_ptr<FakeElement> control(const QString &role, QRectF frame,
                                                std::optional<QStringList> actions = QStringList{QStringLiteral("AXPress")});
    // A plain container holding children.
    static std::shared_ptr<FakeElement> group(const AccessibleElementList &children, const QString &role = QStringLiteral("AXGroup"));

    QString identity() const override { return m_identity; }
    AccessibleValue attribute(const QString &name) const override { return attributes.value(name); }
    std::optional<QStringList> actionNames() const override { return actions; }
    bool performAction(const QString &name) override;

    void set(const QString &name, const AccessibleValue &value) { attributes.insert(name, value); }
    QStringList performed() const;

    QHash<QString, AccessibleValue> attributes;
    std::optional<QStringList> actions;
    bool performSucceeds = true;

private:
    QString m_identity;
    mutable QMutex m_mutex;
    QStringList m_performed;
};

// An application whose extras menu bar holds the given children.
AccessibleApplication fakeApplication(qint64 processId, const AccessibleElementList &menuBarChildren,
                                      std::optional<QString> name = QStringLiteral("Fake"));

// The accessibility layer with a settable permission and application list. A test can
// close the gate to hold a scan in flight.
class FakeAccessibility final : public Accessibility
{
public:
    bool isTrusted() const override { return trusted; }
    void promptForTrust() override { ++prompts; }
    bool openSettings(const QUrl &url) override;
    QList<AccessibleApplication> applications(qint64 excludedProcessId) override;

    void closeGate() { m_gated = true; }
    void openGate();

    bool trusted = true;
    int prompts = 0;
    bool settingsOpen = true;
    QList<QUrl> openedSettings;
    QList<AccessibleApplication> apps;
    std::atomic<int> scans = 0;

private:
    std::atomic<bool> m_gated = false;
    QSemaphore m_gate;
};

} // namespace Tavelin::Testing
