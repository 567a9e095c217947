#pragma once

#include <QObject>
#include <QString>

namespace Tavelin {

class PortalGlobalShortcut;
class Preferences;
class X11KeyGrab;

// The keyboard shortcut that opens and closes the card: the toggleShortcut preference,
// grabbed for the whole desktop and grabbed again whenever the preference changes.
class ToggleShortcut : public QObject
{
    Q_OBJECT
public:
    explicit ToggleShortcut(Preferences *preferences, QObject *parent = nullptr);
    ~ToggleShortcut() override;

    void start();

    // The preference's text ("" when turned off).
    QString text() const { return m_text; }
    bool isActive() const { return m_active; }
    // Why the shortcut is not in effect; empty when it is, or when it is turned off.
    QString problem() const { return m_problem; }
    // Which way the shortcut reaches the app: "X11 grab", "GlobalShortcuts portal" or "none".
    QString via() const { return m_via; }

Q_SIGNALS:
    void triggered();
    void stateChanged();

private:
    void apply();
    void update(const QString &text, bool active, const QString &problem, const QString &via);
    void applyPortalState();

    Preferences *m_preferences;
    X11KeyGrab *m_grab;
    PortalGlobalShortcut *m_portal = nullptr;
    QString m_portalText;
    QString m_text;
    bool m_active = false;
    QString m_problem;
    QString m_via;
};

} // namespace Tavelin
