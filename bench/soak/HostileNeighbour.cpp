#include "HostileNeighbour.h"

#include "platform/Preferences.h"

#include <QDBusMessage>

namespace Tavelin::Bench {

namespace {

// As many as a script in a tight loop sends in a fraction of a second.
constexpr int TogglesPerBurst = 400;
constexpr int RewriteIntervalMs = 100;
const QStringList ThemeIds{QStringLiteral("aurora"), QStringLiteral("graphite"), QStringLiteral("ocean"),
                           QStringLiteral("no-such-theme")};

} // namespace

HostileNeighbour::HostileNeighbour(QObject *parent)
    : QObject(parent)
    // A connection of its own, as another program would have.
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("hostile-neighbour")))
{
    connect(&m_bursts, &QTimer::timeout, this, &HostileNeighbour::burst);
    connect(&m_rewrites, &QTimer::timeout, this, &HostileNeighbour::rewritePreferences);
}

void HostileNeighbour::start(int offsetMs, int periodMs)
{
    m_bursts.setTimerType(Qt::PreciseTimer);
    QTimer::singleShot(offsetMs, Qt::PreciseTimer, this, [this, periodMs] {
        burst();
        m_bursts.start(periodMs);
    });
    m_rewrites.start(RewriteIntervalMs);
}

void HostileNeighbour::stop()
{
    m_bursts.stop();
    m_rewrites.stop();
}

void HostileNeighbour::burst()
{
    const QDBusMessage toggle = QDBusMessage::createMethodCall(
        QStringLiteral("org.tavelin.Tavelin"), QStringLiteral("/org/tavelin/Tavelin"), QStringLiteral("org.tavelin.Tavelin1"),
        QStringLiteral("Toggle"));
    // Sent without waiting for any answer, as fast as the bus takes them.
    for (int i = 0; i < TogglesPerBurst; ++i)
        m_bus.send(toggle);
    m_counts.toggles += TogglesPerBurst;
}

void HostileNeighbour::rewritePreferences()
{
    // Through the same locked, merging writer as tavelinctl: a new value of a key the card
    // shows each time, and now and then a key of a future version.
    Preferences preferences(Preferences::defaultPath());
    ++m_round;
    switch (m_round % 4) {
    case 0:
        preferences.setNumber(QStringLiteral("glassTint"), 0.1 + (m_round % 9) / 10.0);
        break;
    case 1:
        preferences.setString(QStringLiteral("themeID"), ThemeIds.at(m_round / 4 % ThemeIds.size()));
        break;
    case 2:
        preferences.setBoolean(QStringLiteral("ambientMotion"), m_round / 4 % 2 == 0);
        break;
    default:
        preferences.setString(QStringLiteral("neighbourNote"), QString::number(m_round));
        break;
    }
    ++m_counts.preferenceWrites;
}

} // namespace Tavelin::Bench
