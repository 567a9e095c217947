/*
 * Puts a scriptable player object on the session bus through two D-Bus adaptors. The root adaptor
 * serves fixed identity values. The player adaptor, basic or full, forwards property reads and
 * method calls to TestMprisPlayer. Commands given to apply() and calls from the bus change the
 * same state, and each change is sent out through announce() as PropertiesChanged, or as Seeked
 * when the position jumps. Position is kept as a value plus the time it was set, and it advances
 * only while Playing. Every call from the bus is first reported through called().
 */
#include "TestMprisPlayer.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QThread>

#include <algorithm>

namespace Tavelin::Testing {

namespace {
const QString MprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
}

class TestMprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    // Parented to the player, so it lives as long as the player and serves its object path once
    // registerOnBus() runs.
    explicit TestMprisRootAdaptor(TestMprisPlayer *player)
        : QDBusAbstractAdaptor(player)
        , m_player(player)
    {
    }
    QString identity() const { return QStringLiteral("Test Player"); }
    QString desktopEntry() const { return m_player->desktopEntry(); }
    bool no() const { return false; }
    QStringList none() const { return {}; }

public Q_SLOTS:
    void Raise() { }
    void Quit() { }

private:
    TestMprisPlayer *m_player;
};

class TestMprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(bool CanControl READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
public:
    explicit TestMprisPlayerAdaptor(TestMprisPlayer *player)
        : QDBusAbstractAdaptor(player)
        , m_player(player)
    {
        // Relays the player's seeked signal as the D-Bus Seeked signal of this interface.
        connect(player, &TestMprisPlayer::seeked, this, &TestMprisPlayerAdaptor::Seeked);
    }
    QString playbackStatus() const { return m_player->playbackStatus(); }
    QVariantMap metadata() const { return m_player->metadata(); }
    qlonglong position() const { return m_player->position(); }
    double rate() const { return m_player->rate(); }
    double one() const { return 1.0; }
    bool yes() const { return true; }
    bool canGoNext() const { return m_player->canGoNext(); }
    bool canGoPrevious() const { return m_player->canGoPrevious(); }

public Q_SLOTS:
    void PlayPause(const QDBusMessage &message) { call(QStringLiteral("PlayPause"), message); }
    void Play(const QDBusMessage &message) { call(QStringLiteral("Play"), message); }
    void Pause(const QDBusMessage &message) { call(QStringLiteral("Pause"), message); }
    void Stop(const QDBusMessage &message) { call(QStringLiteral("Stop"), message); }
    void Next(const QDBusMessage &message) { call(QStringLiteral("Next"), message); }
    void Previous(const QDBusMessage &message) { call(QStringLiteral("Previous"), message); }

Q_SIGNALS:
    void Seeked(qlonglong Position);

protected:
    // Every method goes through here. The player records the call and acts first; when it is
    // refusing, the reply is marked delayed so QtDBus sends no automatic success, and a Failed
    // error named "refused" is sent in its place.
    void call(const QString &method, const QDBusMessage &message)
    {
        m_player->handleCall(method);
        if (m_player->refusing()) {
            message.setDelayedReply(true);
            QDBusConnection::sessionBus().send(message.createErrorReply(QDBusError::Failed, QStringLiteral("refused")));
        }
    }

    TestMprisPlayer *m_player;
};

// A player with seeking, volume, shuffle and repeat.
class TestMprisFullPlayerAdaptor : public TestMprisPlayerAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(bool CanSeek READ yes)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
public:
    using TestMprisPlayerAdaptor::TestMprisPlayerAdaptor;
    double volume() const { return m_player->volume(); }
    void setVolume(double volume) { m_player->setVolume(volume); }
    bool shuffle() const { return m_player->shuffle(); }
    void setShuffle(bool shuffle) { m_player->setShuffle(shuffle); }
    QString loopStatus() const { return m_player->loopStatus(); }
    void setLoopStatus(const QString &status) { m_player->setLoopStatus(status); }

public Q_SLOTS:
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position, const QDBusMessage &message)
    {
        // Recorded as, for example, "SetPosition /org/tavelin/track/1 5000000"; handleCall() knows
        // no such name, so only the recording happens there.
        call(QStringLiteral("SetPosition %1 %2").arg(trackId.path()).arg(position), message);
        // The move is applied only when not refusing, matching the error reply sent by call().
        if (!m_player->refusing())
            m_player->setPosition(trackId.path(), position);
    }
    void Seek(qlonglong offset, const QDBusMessage &message)
    {
        call(QStringLiteral("Seek %1").arg(offset), message);
        if (!m_player->refusing())
            m_player->seekBy(offset);
    }
};

// The adaptors must exist before registerOnBus() exports the object; the choice of adaptor decides
// whether the seeking, volume, shuffle and loop properties exist at all.
TestMprisPlayer::TestMprisPlayer(const QString &name, const QString &desktopEntry, bool basic, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_desktopEntry(desktopEntry)
{
    new TestMprisRootAdaptor(this);
    if (basic)
        new TestMprisPlayerAdaptor(this);
    else
        new TestMprisFullPlayerAdaptor(this);
}

bool TestMprisPlayer::registerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported at the MPRIS path before the name is claimed; a failure at either
    // step returns false.
    return bus.registerObject(MprisPath, this)
           && bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + m_name);
}

// Positions are in microseconds. While Playing, the milliseconds elapsed are scaled by 1000 and by
// the rate: 2,000,000 set 1500 ms ago at rate 2 gives 2,000,000 + 1500 × 1000 × 2 = 5,000,000.
qlonglong TestMprisPlayer::position() const
{
    if (m_status != QLatin1String("Playing"))
        return m_position;
    const qint64 sinceSet = QDateTime::currentMSecsSinceEpoch() - m_positionSetAt;
    return m_position + qlonglong(double(sinceSet) * 1000.0 * m_rate);
}

bool TestMprisPlayer::apply(const QString &command)
{
    // The first word is the verb and everything after the first space is its argument, so "loop
    // Track" gives "loop" and "Track".
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    const QString rest = command.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("track")) {
        const QStringList fields = rest.split(QLatin1Char('\t'));
        // Each track gets a fresh id from a counter, /org/tavelin/track/1, /2 and so on, which
        // setPosition() later compares against.
        QVariantMap metadata{
            {QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/tavelin/track/%1").arg(++m_trackNumber)))},
            {QStringLiteral("xesam:title"), fields.value(0)},
        };
        if (!fields.value(1).isEmpty())
            metadata.insert(QStringLiteral("xesam:artist"), QStringList{fields.value(1)});
        if (!fields.value(2).isEmpty())
            metadata.insert(QStringLiteral("mpris:length"), qlonglong(fields.value(2).toDouble() * 1e6));
        if (!fields.value(3).isEmpty())
            metadata.insert(QStringLiteral("mpris:artUrl"), fields.value(3));
        if (!fields.value(4).isEmpty())
            metadata.insert(QStringLiteral("xesam:album"), fields.value(4));
        // The metadata is replaced as a whole, so an optional field left empty drops the value the
        // previous track had.
        m_metadata = metadata;
        m_position = 0;
        m_positionSetAt = QDateTime::currentMSecsSinceEpoch();
        announce({{QStringLiteral("Metadata"), m_metadata}});
        Q_EMIT seeked(0); // players announce a track change with both signals
    } else if (verb == QLatin1String("play")) {
        setStatus(QStringLiteral("Playing"));
    } else if (verb == QLatin1String("pause")) {
        setStatus(QStringLiteral("Paused"));
    } else if (verb == QLatin1String("stop")) {
        setStatus(QStringLiteral("Stopped"));
    } else if (verb == QLatin1String("seek")) {
        moveTo(qlonglong(rest.toDouble() * 1e6));
    } else if (verb == QLatin1String("rate")) {
        // Elapsed time is folded in at the old rate before the rate changes, so the position does
        // not jump.
        m_position = position();
        m_positionSetAt = QDateTime::currentMSecsSinceEpoch();
        m_rate = rest.toDouble();
        announce({{QStringLiteral("Rate"), m_rate}});
    } else if (verb == QLatin1String("can-next") || verb == QLatin1String("can-previous")) {
        // Any argument other than "1", including none, means false.
        const bool allowed = rest == QLatin1String("1");
        const bool next = verb == QLatin1String("can-next");
        (next ? m_canGoNext : m_canGoPrevious) = allowed;
        announce({{next ? QStringLiteral("CanGoNext") : QStringLiteral("CanGoPrevious"), allowed}});
    } else if (verb == QLatin1String("volume")) {
        m_volume = rest.toDouble(); // reported as it is told, even outside 0 … 1 or NaN
        announce({{QStringLiteral("Volume"), m_volume}});
    } else if (verb == QLatin1String("shuffle")) {
        m_shuffle = rest == QLatin1String("1");
        announce({{QStringLiteral("Shuffle"), m_shuffle}});
    } else if (verb == QLatin1String("loop")) {
        m_loopStatus = rest;
        announce({{QStringLiteral("LoopStatus"), m_loopStatus}});
    } else if (verb == QLatin1String("slow-writes")) {
        // A negative or unreadable delay becomes 0.
        m_writeDelay = std::max(0, rest.toInt());
    } else if (verb == QLatin1String("refuse")) {
        m_refusing = true;
    } else if (verb == QLatin1String("accept")) {
        m_refusing = false;
    } else {
        return false;
    }
    return true;
}

// The call is recorded even when refusing. Only the four playback methods change state here; any
// other name is only recorded.
void TestMprisPlayer::handleCall(const QString &method)
{
    Q_EMIT called(method);
    if (m_refusing)
        return;
    if (method == QLatin1String("PlayPause"))
        setStatus(m_status == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing"));
    else if (method == QLatin1String("Play"))
        setStatus(QStringLiteral("Playing"));
    else if (method == QLatin1String("Pause"))
        setStatus(QStringLiteral("Paused"));
    else if (method == QLatin1String("Stop"))
        setStatus(QStringLiteral("Stopped"));
}

void TestMprisPlayer::setPosition(const QString &trackId, qlonglong position)
{
    // The current track id and length come from the metadata; without a track both are empty or 0,
    // and a length of 0 turns off the end check.
    const QString current = m_metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    const qlonglong length = m_metadata.value(QStringLiteral("mpris:length")).toLongLong();
    // For example, with a length of 3,500,000, 4,000,000 is ignored, and so is any id other than
    // the current one.
    if (trackId != current || position < 0 || (length > 0 && position > length))
        return;
    moveTo(position);
}

void TestMprisPlayer::seekBy(qlonglong offset)
{
    // A backward seek past the start stops at 0; there is no clamp at the track's end.
    moveTo(std::max<qlonglong>(0, position() + offset));
}

void TestMprisPlayer::setVolume(double volume)
{
    Q_EMIT called(QStringLiteral("SetVolume %1").arg(volume));
    // The sleep blocks this thread, and with it the bus reply and other work. The write is
    // recorded before the sleep, as it arrives.
    QThread::msleep(ulong(m_writeDelay));
    // Writes from the bus are clamped to 0 … 1, unlike the "volume" command.
    m_volume = std::clamp(volume, 0.0, 1.0);
    announce({{QStringLiteral("Volume"), m_volume}});
}

void TestMprisPlayer::setShuffle(bool shuffle)
{
    Q_EMIT called(QStringLiteral("SetShuffle %1").arg(shuffle ? 1 : 0));
    QThread::msleep(ulong(m_writeDelay));
    m_shuffle = shuffle;
    announce({{QStringLiteral("Shuffle"), m_shuffle}});
}

void TestMprisPlayer::setLoopStatus(const QString &status)
{
    Q_EMIT called(QStringLiteral("SetLoopStatus %1").arg(status));
    QThread::msleep(ulong(m_writeDelay));
    m_loopStatus = status;
    announce({{QStringLiteral("LoopStatus"), m_loopStatus}});
}

// Seeked is emitted for every move, even to the same position.
void TestMprisPlayer::moveTo(qlonglong position)
{
    m_position = position;
    m_positionSetAt = QDateTime::currentMSecsSinceEpoch();
    Q_EMIT seeked(m_position);
}

void TestMprisPlayer::setStatus(const QString &status)
{
    // Setting the current status again does nothing and announces nothing.
    if (m_status == status)
        return;
    // The position is frozen at the moment of the change, so time spent Playing is kept after a
    // pause and is not counted while paused.
    m_position = position();
    m_positionSetAt = QDateTime::currentMSecsSinceEpoch();
    m_status = status;
    announce({{QStringLiteral("PlaybackStatus"), m_status}});
}

void TestMprisPlayer::announce(const QVariantMap &changed)
{
    // PropertiesChanged carries the player interface name, the changed values and an empty list of
    // invalidated properties, sent from the MPRIS path.
    QDBusMessage signal = QDBusMessage::createSignal(MprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << PlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace Tavelin::Testing

#include "TestMprisPlayer.moc"
