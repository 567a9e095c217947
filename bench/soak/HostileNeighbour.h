#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

namespace Tavelin::Bench {

// A program beside the app that does what a hostile or broken neighbour on the desktop might:
// it floods the app's control interface with Toggle calls and rewrites the preferences file
// over and over. Each burst is an even number of Toggle calls, sent while the card is closed,
// so the card ends as it was.
class HostileNeighbour : public QObject
{
    Q_OBJECT
public:
    struct Counts
    {
        qint64 toggles = 0;
        qint64 preferenceWrites = 0;
    };

    explicit HostileNeighbour(QObject *parent = nullptr);

    // Sends one burst every `period` ms starting `offset` ms from now, and rewrites the
    // preferences every 100 ms, until stop().
    void start(int offsetMs, int periodMs);
    void stop();
    bool isActive() const { return m_rewrites.isActive() || m_bursts.isActive(); }
    Counts counts() const { return m_counts; }

private:
    void burst();
    void rewritePreferences();

    QDBusConnection m_bus;
    QTimer m_bursts;
    QTimer m_rewrites;
    Counts m_counts;
    int m_round = 0;
};

} // namespace Tavelin::Bench
