#pragma once

#include "MprisPlayerState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QSet>

namespace Tavelin::Adapter {

// Follows every MPRIS player on a bus: appearing and leaving through name-owner changes,
// updates through PropertiesChanged and Seeked. Every call is asynchronous, and nothing
// runs while the players are quiet.
class MprisPlayers : public QObject
{
    Q_OBJECT
public:
    explicit MprisPlayers(const QDBusConnection &bus, QObject *parent = nullptr);

    // Lists the players already on the bus; changed() follows at once and again as each answers.
    void discover();
    QList<const MprisPlayerState *> players() const;
    const MprisPlayerState *shown() const;
    // Shows this player (by bus name) until another begins playing; false when it cannot show.
    bool choose(const QString &busName);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onPropertiesChanged(const QDBusMessage &message);
    void onSeeked(const QDBusMessage &message);

private:
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void add(const QString &name, const QString &owner);
    void remove(const QString &name);
    void refreshPlayer(const QString &name);
    void refreshIdentity(const QString &name);
    void applyPlayerProperties(const QString &name, const QVariantMap &properties);
    QStringList namesOwnedBy(const QString &owner) const;

    QDBusConnection m_bus;
    QHash<QString, MprisPlayerState> m_players; // by well-known name
    QHash<QString, QString> m_owners;          // well-known name -> unique name
    // One read of a player's properties at a time: a player that signals faster than it
    // answers is read again once, after the read under way, not once per signal.
    QSet<QString> m_reading;   // "name owner"
    QSet<QString> m_readAgain; // "name owner"
    quint64 m_sequence = 0;
};

} // namespace Tavelin::Adapter
