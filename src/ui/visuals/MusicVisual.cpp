#include "ui/visuals/MusicVisual.h"

#include "ui/visuals/PlaybackTimeline.h"

#include <QPainter>

namespace Tavelin {

MusicVisual::MusicVisual(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_timeline(new PlaybackTimeline(clock, this))
{
    setFixedSize(int(MusicVisualFrame::side), int(MusicVisualFrame::side));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(accessibleLabel(m_style));
    connect(m_timeline, &PlaybackTimeline::frameDue, this, qOverload<>(&QWidget::update));
}

QString MusicVisual::accessibleLabel(const QString &style)
{
    return style + QLatin1String(" player artwork");
}

void MusicVisual::setStyle(const QString &style)
{
    if (style == m_style)
        return;
    m_style = style;
    setAccessibleName(accessibleLabel(style));
    update();
}

void MusicVisual::setArtwork(const QImage &artwork)
{
    m_artwork = artwork;
    update();
}

void MusicVisual::setArtworkData(const QByteArray &data)
{
    setArtwork(QImage::fromData(data));
}

void MusicVisual::setAccent(const QColor &accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

void MusicVisual::setPlaying(bool playing)
{
    m_timeline->setPlaying(playing);
    update();
}

void MusicVisual::setReduceMotion(bool reduceMotion)
{
    m_timeline->setReduceMotion(reduceMotion);
    update();
}

MusicVisualFrame MusicVisual::frame() const
{
    return {m_style, m_artwork, m_accent, m_timeline->playing(), m_timeline->moving(), m_timeline->phase()};
}

void MusicVisual::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    frame().paint(painter, m_layers);
}

void MusicVisual::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timeline->setShown(true);
}

void MusicVisual::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timeline->setShown(false);
}

} // namespace Tavelin
