#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QTimer;

namespace Tavelin {

class AppDelegate;
class ToggleShortcut;

// The app's control interface on the session bus (org.tavelin.Tavelin1 at
// /org/tavelin/Tavelin): open, close and toggle the card, and read its state. The adaptor
// generated from the interface description forwards to the members named as on the bus.
// A Toggle call is carried out at once; those that come within ToggleSettleMs of one carried
// out count only by their sum, carried out at the end of that time (or when the card's state
// is read). A neighbour's flood of them costs a few opens and closes a second, not one each.
class ControlService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Expanded READ expanded)
    Q_PROPERTY(QString Selected READ selected)
    Q_PROPERTY(QString Shortcut READ shortcut)
    Q_PROPERTY(bool ShortcutActive READ shortcutActive)
    Q_PROPERTY(QString ShortcutProblem READ shortcutProblem)
    Q_PROPERTY(QString ShortcutVia READ shortcutVia)
    Q_PROPERTY(bool Hidden READ hidden)
    Q_PROPERTY(QString Screen READ screen)
    Q_PROPERTY(QString ScreenProblem READ screenProblem)

public:
    static constexpr int ToggleSettleMs = 200;

    ControlService(AppDelegate *delegate, ToggleShortcut *shortcut, QObject *parent = nullptr);

    // Puts the object on the bus (the bus name is claimed separately).
    bool registerOn(QDBusConnection bus);

    // Whether the card is open, once the Toggle calls owed are carried out.
    bool expanded();
    QString selected() const;
    QString shortcut() const;
    bool shortcutActive() const;
    QString shortcutProblem() const;
    QString shortcutVia() const;
    bool hidden() const;
    QString screen() const;
    QString screenProblem() const;

    void Open(const QString &page);
    void Close();
    void Toggle();
    void Hide();
    void Show();

private:
    void settleToggles();
    void announce(const QVariantMap &changed);
    void announceShortcut();

    AppDelegate *m_delegate;
    ToggleShortcut *m_shortcut;
    QDBusConnection m_bus;
    QTimer *m_toggleSettle;
    bool m_toggleOwed = false; // an odd number of Toggle calls not carried out yet
};

} // namespace Tavelin
