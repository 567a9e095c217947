#pragma once

#include "media/MediaSnapshot.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

namespace Tavelin {

class Clock;
class FrameTimeline;
class RoundedTile;
class SeekBar;
class TextLabel;

// The music page's playback progress: a bar tinted with the theme colour over the position and
// the duration. It redraws once a second, and only while it is on screen and the track plays
// (or a sought position waits for the player's word).
//
// For a track that can be sought the bar takes clicks, drags (the time under the pointer shows
// above it) and keys; the position asked for is shown until the player reports again, refuses,
// or HoldSeconds pass.
class MusicProgress : public QWidget
{
    Q_OBJECT
public:
    explicit MusicProgress(Clock &clock, QWidget *parent = nullptr);

    static constexpr double TickInterval = 1.0;
    static constexpr double HoldSeconds = 2.0;
    static constexpr double StepSeconds = 5.0;

    // Takes a snapshot with a positive duration; the position is worked out from it. A new
    // report ends the wait for a sought position.
    void setSnapshot(const MediaSnapshot &snapshot);
    // Moves by StepSeconds forward (+1) or back (-1), as the keys do; false when not seekable.
    bool step(int direction);
    // The player refused: show what it reports.
    void dropHeldPosition();

    double position() const { return m_position; }
    QString elapsedText() const;
    QString durationText() const;
    const SeekBar *bar() const { return m_bar; }
    SeekBar *seekBar() const { return m_bar; }
    // The time shown under the pointer while dragging; empty otherwise.
    QString dragTimeText() const;
    bool isTicking() const;

Q_SIGNALS:
    // Where the user sent the track, in seconds.
    void seekRequested(double seconds);
    void playPauseRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    void moveEvent(QMoveEvent *event) override;

private:
    void refresh(const QDateTime &now);
    void updateTicking();
    void scrub(double fraction);
    void seekTo(double seconds);
    void placeTip();

    struct HeldPosition
    {
        double seconds;
        QDateTime since;
    };

    Clock &m_clock;
    FrameTimeline *m_timeline;
    SeekBar *m_bar;
    TextLabel *m_elapsed;
    TextLabel *m_duration;
    RoundedTile *m_tip;
    TextLabel *m_tipText;
    MediaSnapshot m_snapshot;
    std::optional<HeldPosition> m_held;
    double m_position = 0;
    bool m_shown = false;
};

} // namespace Tavelin
