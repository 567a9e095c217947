#include "ui/visuals/MusicVisual.h"

#include "audio/LiveSpectrum.h"
#include "ui/visuals/PlaybackTimeline.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPainter>

namespace Tavelin {

// The overflow host's canvas a visual draws on.
class MusicVisualCanvas : public QWidget
{
public:
    MusicVisualCanvas(MusicVisual *visual, QWidget *host)
        : QWidget(host)
        , m_visual(visual)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!m_visual)
            return;
        const int overflow = int(MusicVisual::Overflow);
        const QRect square(QPoint(overflow, overflow), m_visual->size());
        if (!square.contains(event->region().boundingRect()))
            m_visual->m_framesSinceMargins = 0;
        m_visual->framePainted(event->region().contains(square));
        QPainter painter(this);
        painter.translate(MusicVisual::Overflow, MusicVisual::Overflow);
        m_visual->frame().paint(painter, m_visual->m_layers);
    }

private:
    QPointer<MusicVisual> m_visual;
};

MusicVisual::MusicVisual(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_timeline(new PlaybackTimeline(clock, this))
{
    setFixedSize(int(MusicVisualFrame::side), int(MusicVisualFrame::side));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(accessibleLabel(m_style));
    connect(m_timeline, &PlaybackTimeline::frameDue, this, &MusicVisual::redrawFrame);
}

MusicVisual::~MusicVisual()
{
    delete m_canvas.data();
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
    updateLiveWanted();
    redraw();
}

void MusicVisual::setArtwork(const QImage &artwork)
{
    m_artwork = artwork;
    redraw();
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
    redraw();
}

void MusicVisual::setPlaying(bool playing)
{
    m_timeline->setPlaying(playing);
    updateLiveWanted();
    redraw();
}

void MusicVisual::setReduceMotion(bool reduceMotion)
{
    m_timeline->setReduceMotion(reduceMotion);
    updateLiveWanted();
    redraw();
}

void MusicVisual::setLiveSpectrum(LiveSpectrum *live)
{
    if (live == m_live)
        return;
    if (m_live)
        m_live->setWanted(this, false);
    m_live = live;
    updateLiveWanted();
}

// Only the "Live" style on screen and moving listens to the sound.
void MusicVisual::updateLiveWanted()
{
    if (m_live)
        m_live->setWanted(this, m_timeline->isShown() && m_timeline->moving()
                                    && MusicVisualFrame::styleFor(m_style) == MusicStyle::Live);
}

MusicVisualFrame MusicVisual::frame() const
{
    const bool live = m_live && m_timeline->moving() && MusicVisualFrame::styleFor(m_style) == MusicStyle::Live;
    return {m_style,
            m_artwork,
            m_accent,
            m_timeline->playing(),
            m_timeline->moving(),
            m_timeline->phase(),
            live ? m_live->bands().value_or(QList<float>()) : QList<float>()};
}

void MusicVisual::redraw()
{
    if (m_canvas)
        m_canvas->update();
    else
        update();
}

void MusicVisual::framePainted(bool wholeSquare)
{
    // The card's glow repaints everything beneath it several times a second, this picture
    // with it: that picture is this frame, and the next follows a frame interval later rather
    // than a few milliseconds after it.
    if (wholeSquare && !m_frameRequested)
        m_timeline->frameDrawn();
    m_frameRequested = false;
}

void MusicVisual::redrawFrame()
{
    m_frameRequested = true;
    // What turns and sways lies inside the square; past it only the glow breathes, less than a
    // colour level from one frame to the next, so the margins follow at a fifth of the rate,
    // and not at all while something else repaints them as often (the card's own glow).
    constexpr int MarginEvery = 5;
    if (!m_canvas || ++m_framesSinceMargins >= MarginEvery) {
        redraw();
        return;
    }
    const int overflow = int(Overflow);
    m_canvas->update(QRect(QPoint(overflow, overflow), size()));
}

void MusicVisual::paintEvent(QPaintEvent *event)
{
    if (m_canvas)
        return;
    framePainted(event->region().contains(rect()));
    QPainter painter(this);
    frame().paint(painter, m_layers);
}

void MusicVisual::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    attachCanvas();
    placeCanvas();
    m_timeline->setShown(true);
    updateLiveWanted();
}

void MusicVisual::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_canvas)
        m_canvas->hide();
    m_timeline->setShown(false);
    updateLiveWanted();
}

void MusicVisual::attachCanvas()
{
    if (m_canvas)
        return;
    QWidget *host = parentWidget();
    while (host && !host->property(OverflowHostProperty).toBool())
        host = host->parentWidget();
    if (!host)
        return;
    // The canvas follows the visual wherever a layout moves it or one of its ancestors.
    for (QWidget *ancestor = this; ancestor != host; ancestor = ancestor->parentWidget())
        ancestor->installEventFilter(this);
    m_canvas = new MusicVisualCanvas(this, host);
    update();
}

void MusicVisual::placeCanvas()
{
    if (!m_canvas)
        return;
    const QRect shown(mapTo(m_canvas->parentWidget(), QPoint(0, 0)), size());
    const int overflow = int(Overflow);
    m_canvas->setGeometry(shown.adjusted(-overflow, -overflow, overflow, overflow));
    m_canvas->setVisible(isVisible());
    // Beneath the page's texts and controls, which the glow passes under.
    m_canvas->lower();
}

bool MusicVisual::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (isVisible())
            placeCanvas();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Tavelin
