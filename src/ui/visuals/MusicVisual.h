#pragma once

#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/MusicVisualLayers.h"

#include <QWidget>

namespace Tavelin {

class Clock;
class PlaybackTimeline;

// The music page's animated picture, 180 × 180 points: holds the playback clock and redraws at
// up to 30 frames a second while music plays and motion is allowed, never otherwise.
class MusicVisual : public QWidget
{
    Q_OBJECT
public:
    explicit MusicVisual(Clock &clock, QWidget *parent = nullptr);

    void setStyle(const QString &style);
    // A null image means no artwork.
    void setArtwork(const QImage &artwork);
    // Decodes artwork bytes; bytes that do not decode mean no artwork.
    void setArtworkData(const QByteArray &data);
    void setAccent(const QColor &accent);
    void setPlaying(bool playing);
    void setReduceMotion(bool reduceMotion);

    // The frame that would be drawn now.
    MusicVisualFrame frame() const;
    const PlaybackTimeline &timeline() const { return *m_timeline; }

    static QString accessibleLabel(const QString &style);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    PlaybackTimeline *m_timeline;
    QString m_style = QStringLiteral("Vinyl");
    QImage m_artwork;
    QColor m_accent = Qt::white;
    MusicVisualLayers m_layers;
};

} // namespace Tavelin
