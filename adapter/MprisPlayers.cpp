/*
 * Tracks every MPRIS player on one D-Bus connection. m_players is keyed by well-known name, and
 * m_owners maps each name to its unique owner, so signals, which carry only the sender's unique
 * name, can be routed back to players. Players enter through discover() or a name-owner change,
 * after which their root and Player properties are read asynchronously. PropertiesChanged and
 * Seeked trigger further reads. applyPlayerProperties stamps play and pause transitions with the
 * single increasing m_sequence that MprisPlayerState::shown orders by, and changed() follows each
 * update so the stream can write.
 */
#include "MprisPlayers.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDateTime>

namespace Tavelin::Adapter {

namespace {

const QString MprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString MprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

bool isPlayerName(const QString &name)
{
    // The length check refuses the bare prefix, which names no player.
    return name.startsWith(MprisPrefix) && name.size() > MprisPrefix.size();
}

} // namespace

MprisPlayers::MprisPlayers(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // The wildcard also matches names outside the player set, so onOwnerChanged filters again with
    // isPlayerName.
    auto *watcher = new QDBusServiceWatcher(QStringLiteral("org.mpris.MediaPlayer2*"), m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &MprisPlayers::onOwnerChanged);
    // An empty service subscribes to these signals from any sender on the MPRIS path; namesOwnedBy
    // later matches the sender to players.
    m_bus.connect(QString(), MprisPath, PropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    m_bus.connect(QString(), MprisPath, PlayerInterface, QStringLiteral("Seeked"), this,
                  SLOT(onSeeked(QDBusMessage)));
}

void MprisPlayers::discover()
{
    const QDBusMessage listNames = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(listNames), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        // The first line tells a reader the state even when no player is on the bus.
        Q_EMIT changed();
        if (reply.isError())
            return;
        for (const QString &name : reply.value()) {
            // A name already known, for example one added by an owner change while ListNames was
            // pending, is skipped.
            if (!isPlayerName(name) || m_players.contains(name))
                continue;
            // Signals name only the sender's unique name, so each player's owner is fetched before
            // it is added.
            QDBusPendingCall ownerCall = m_bus.interface()->asyncCall(QStringLiteral("GetNameOwner"), name);
            auto *ownerWatcher = new QDBusPendingCallWatcher(ownerCall, this);
            connect(ownerWatcher, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QString> owner = *call;
                // Checked again because an owner change may have added the name while GetNameOwner
                // was pending.
                if (!owner.isError() && !m_players.contains(name))
                    add(name, owner.value());
            });
        }
    });
}

QList<const MprisPlayerState *> MprisPlayers::players() const
{
    QList<const MprisPlayerState *> list;
    // The pointers refer into m_players, so they hold only until the hash is next modified by add
    // or remove.
    for (const MprisPlayerState &player : m_players)
        list.append(&player);
    return list;
}

const MprisPlayerState *MprisPlayers::shown() const
{
    return MprisPlayerState::shown(players());
}

bool MprisPlayers::choose(const QString &busName)
{
    auto player = m_players.find(busName);
    if (player == m_players.end() || !player->isShowable())
        return false;
    // A choice takes a fresh sequence number, so it outranks every earlier play start until a
    // later one arrives.
    player->chosenSince = ++m_sequence;
    Q_EMIT changed();
    return true;
}

void MprisPlayers::onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
{
    if (!isPlayerName(name))
        return;
    // A transfer between owners arrives with both owners set. The old entry is removed and a fresh
    // state is added, so nothing from the old owner's state carries over, sequence numbers
    // included.
    if (!oldOwner.isEmpty())
        remove(name);
    if (!newOwner.isEmpty())
        add(name, newOwner);
}

void MprisPlayers::add(const QString &name, const QString &owner)
{
    MprisPlayerState state;
    state.busName = name;
    m_players.insert(name, state);
    m_owners.insert(name, owner);
    // Both reads are asynchronous; changed() follows when they answer.
    refreshIdentity(name);
    refreshPlayer(name);
}

void MprisPlayers::remove(const QString &name)
{
    m_owners.remove(name);
    // changed() is emitted only when an entry was actually there.
    if (m_players.remove(name))
        Q_EMIT changed();
}

QStringList MprisPlayers::namesOwnedBy(const QString &owner) const
{
    QStringList names;
    // One unique name may own several well-known names, and each of them is returned.
    for (auto it = m_owners.constBegin(); it != m_owners.constEnd(); ++it) {
        if (it.value() == owner)
            names.append(it.key());
    }
    return names;
}

void MprisPlayers::onPropertiesChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty())
        return;
    // The first argument of PropertiesChanged is the interface whose properties changed.
    const QString interface = arguments.first().toString();
    // A pause and a play in quick succession are one read apart at most: taken from the signal
    // itself, the play is still seen as the player beginning again. The player sends its replies
    // and signals in order, so a read answered before the signal cannot undo it.
    const QVariantMap changed = arguments.size() > 1 && arguments.at(1).canConvert<QDBusArgument>()
                                    ? qdbus_cast<QVariantMap>(arguments.at(1).value<QDBusArgument>())
                                    : QVariantMap();
    for (const QString &name : namesOwnedBy(message.service())) {
        if (interface == PlayerInterface) {
            if (!changed.isEmpty())
                applyPlayerProperties(name, changed);
            refreshPlayer(name); // Position is never signalled: read everything afresh
        } else if (interface == RootInterface) {
            refreshIdentity(name);
        }
    }
}

void MprisPlayers::onSeeked(const QDBusMessage &message)
{
    // The new position in Seeked is not taken from the signal; all properties are read afresh
    // instead.
    for (const QString &name : namesOwnedBy(message.service()))
        refreshPlayer(name);
}

void MprisPlayers::refreshIdentity(const QString &name)
{
    const QDBusMessage getAll = QDBusMessage::createMethodCall(name, MprisPath, PropertiesInterface,
                                                              QStringLiteral("GetAll"))
                                << RootInterface;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *call;
        auto player = m_players.find(name);
        if (reply.isError() || player == m_players.end())
            return;
        // A missing DesktopEntry gives an empty string, and bundleIdentifier then falls back to
        // the bus name.
        const QString entry = reply.value().value(QStringLiteral("DesktopEntry")).toString();
        if (entry != player->desktopEntry) {
            player->desktopEntry = entry;
            Q_EMIT changed();
        }
    });
}

void MprisPlayers::refreshPlayer(const QString &name)
{
    const QString owner = m_owners.value(name);
    // Keyed by the owner too: a player that took the name over is read at once.
    const QString reading = name + QLatin1Char(' ') + owner;
    // A request during a pending read only marks one more read. Since a set holds the key at most
    // once, three signals during a read still cause just one extra read.
    if (m_reading.contains(reading)) {
        m_readAgain.insert(reading);
        return;
    }
    m_reading.insert(reading);
    const QDBusMessage getAll = QDBusMessage::createMethodCall(name, MprisPath, PropertiesInterface,
                                                              QStringLiteral("GetAll"))
                                << PlayerInterface;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, name, owner, reading](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        // The key is cleared before the owner check, so a stale reply does not block later reads
        // of that key.
        m_reading.remove(reading);
        const bool readAgain = m_readAgain.remove(reading);
        // A reply from a previous owner of the name says nothing about the new one.
        if (m_owners.value(name) != owner)
            return;
        const QDBusPendingReply<QVariantMap> reply = *call;
        if (!reply.isError())
            applyPlayerProperties(name, reply.value());
        if (readAgain)
            refreshPlayer(name);
    });
}

void MprisPlayers::applyPlayerProperties(const QString &name, const QVariantMap &properties)
{
    auto player = m_players.find(name);
    if (player == m_players.end())
        return;
    // Transitions are found by comparing status before and after. Paused then Playing sets
    // playingSince; a repeated Playing leaves it as it was.
    const bool wasPlaying = player->isPlaying();
    const bool wasPaused = player->isPaused();
    player->applyPlayerProperties(properties, QDateTime::currentMSecsSinceEpoch());
    if (player->isPlaying() && !wasPlaying)
        player->playingSince = ++m_sequence;
    if (player->isPaused() && !wasPaused)
        player->pausedSince = ++m_sequence;
    // changed() is emitted even when nothing visible changed; the stream's debounce absorbs the
    // repeats.
    Q_EMIT changed();
}

} // namespace Tavelin::Adapter
