#pragma once

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QKeyCombination>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QTimer;

namespace Tavelin {

// One global shortcut through the desktop portal's GlobalShortcuts interface, for Wayland
// sessions, where no client may grab keys itself. The portal asks the user to confirm the
// binding (and may let them pick other keys); every step is asynchronous and given a time limit,
// so a portal that refuses or never answers leaves the app running without the shortcut.
class PortalGlobalShortcut : public QObject
{
    Q_OBJECT
public:
    enum class State { Off, Binding, Bound, Failed };

    explicit PortalGlobalShortcut(QObject *parent = nullptr);
    ~PortalGlobalShortcut() override;

    // Binds the combination, in the portal's trigger notation ("CTRL+ALT+space"); replaces an
    // earlier binding. An empty trigger releases the shortcut.
    void bind(const QString &trigger);

    State state() const { return m_state; }
    // Why binding failed, for the status line.
    QString problem() const { return m_problem; }

    // A combination in the portal's notation ("LOGO+ALT+space"); empty for a key XKB cannot name.
    static QString triggerFor(QKeyCombination combination);

    // How long each portal step may take before the shortcut is given up.
    static constexpr int AnswerTimeoutMs = 25000;

Q_SIGNALS:
    void activated();
    void stateChanged();

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);
    void onActivated(const QDBusObjectPath &session, const QString &id, qulonglong timestamp,
                     const QVariantMap &options);

private:
    enum class Step { None, CreatingSession, Binding };

    void createSession();
    void bindShortcut();
    // Sends a portal request whose answer comes as a Response signal on its request path.
    void sendRequest(const QDBusMessage &call, const QString &handle);
    static QString requestPath(const QString &handle);
    void expectResponse(const QString &requestPath);
    void stopExpecting();
    void fail(const QString &problem);
    void setState(State state, const QString &problem = QString());
    void closeSession();
    QString token();

    State m_state = State::Off;
    Step m_step = Step::None;
    QString m_problem;
    QString m_trigger;
    QString m_sessionPath;
    QString m_requestPath;
    QTimer *m_timeout;
    int m_tokens = 0;
    // Counts the portal calls made, so that the answer to a superseded one is dropped.
    int m_calls = 0;
};

} // namespace Tavelin
