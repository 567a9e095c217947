#pragma once

#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/MusicVisualLayers.h"

#include <QPointer>
#include <QWidget>

namespace Tavelin {

class Clock;
class LiveSpectrum;
class PlaybackTimeline;

// The music page's animated picture, 180 × 180 points: holds the playback clock and redraws at
// up to 30 frames a second while music plays and motion is allowed, never otherwise.
//
// Its glow, floor shadow and the tilted cassette reach past the square. Inside an ancestor
// marked as an overflow host (a widget with the property OverflowHostProperty set), the visual
// is drawn on a canvas of that ancestor, Overflow points larger on every side and beneath the
// page's other controls, so nothing is cut at the square's edges.
class MusicVisual : public QWidget
{
    Q_OBJECT
public:
    explicit MusicVisual(Clock &clock, QWidget *parent = nullptr);
    ~MusicVisual() override;

    void setStyle(const QString &style);
    // A null image means no artwork.
    void setArtwork(const QImage &artwork);
    // Decodes artwork bytes; bytes that do not decode mean no artwork.
    void setArtworkData(const QByteArray &data);
    void setAccent(const QColor &accent);
    void setPlaying(bool playing);
    void setReduceMotion(bool reduceMotion);
    // Where the "Live" style's rays follow the sound playing; without one they wave on their own.
    void setLiveSpectrum(LiveSpectrum *live);

    // The frame that would be drawn now.
    MusicVisualFrame frame() const;
    const PlaybackTimeline &timeline() const { return *m_timeline; }

    static QString accessibleLabel(const QString &style);

    static constexpr double Overflow = 28;
    static constexpr const char *OverflowHostProperty = "tavelinOverflowHost";
    // Where the picture is drawn, when not in the visual itself.
    QWidget *canvas() const { return m_canvas.data(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class MusicVisualCanvas;
    void redraw();
    void redrawFrame();
    // A paint of the picture: covering the whole square, it counts as a frame.
    void framePainted(bool wholeSquare);
    void attachCanvas();
    void placeCanvas();
    void updateLiveWanted();

    PlaybackTimeline *m_timeline;
    QString m_style = QStringLiteral("Vinyl");
    QImage m_artwork;
    QColor m_accent = Qt::white;
    MusicVisualLayers m_layers;
    QPointer<QWidget> m_canvas;
    // Frames since the canvas margins were last painted, by this visual or by a repaint of the card.
    int m_framesSinceMargins = 0;
    QPointer<LiveSpectrum> m_live;
    // A frame of the timeline asked for a repaint that has not been painted yet.
    bool m_frameRequested = false;
};

} // namespace Tavelin
