#include "ui/NotchView.h"

#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "media/UniversalMedia.h"
#include "notch/NotchGeometry.h"
#include "platform/Appearance.h"
#include "platform/Clock.h"
#include "ui/CardContent.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/CardMenus.h"
#include "ui/kit/FrameTimeline.h"
#include "ui/kit/ShapeRevealEffect.h"
#include "ui/kit/Spring.h"
#include "ui/kit/ThemeTransition.h"
#include "ui/pages/CardContext.h"
#include "ui/pages/CardHeader.h"
#include "ui/visuals/CompactMusicBar.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

namespace Tavelin {

namespace {

QList<QUrl> fileUrls(const QMimeData *mime)
{
    QList<QUrl> files;
    if (!mime || !mime->hasUrls())
        return files;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

// The stored tint as the glass shows it: within the gallery slider's range, whatever the
// preferences file says.
double shownTint(double stored)
{
    if (!std::isfinite(stored))
        return 0.3;
    return std::clamp(stored, 0.05, 0.8);
}

} // namespace

NotchView::NotchView(Model *model, Appearance *appearance, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_clock(clock)
    , m_expansion(new SpringAnimation(this))
    , m_glassTimeline(new FrameTimeline(clock, GlassSurface::GlowFrameInterval, this))
    , m_compactMusic(new CompactMusicBar(clock, this))
    , m_environment(new CardEnvironment(this))
    , m_theme(new ThemeTransition(model->palette(), this))
{
    m_environment->attach(this);
    m_environment->setClock(&clock);
    updateEnvironment();
    // Before the page area's own reaction, so a page's building counts in its showing.
    connect(model, &Model::selectedChanged, this, [this] {
        if (m_model->expanded())
            m_pageChange.start();
    });
    m_content = new CardContent(CardContext{model, appearance, &clock, m_environment}, this);
    m_content->hide();
    connect(m_content->header(), &CardHeader::quitRequested, this, &NotchView::quitRequested);
    connect(m_expansion, &SpringAnimation::valueChanged, this, &NotchView::updateContent);

    m_compactMusic->hide();
    // Clicks and drops on the strip belong to the notch underneath it.
    m_compactMusic->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_compactMusic->setLiveSpectrum(model->spectrum());
    // The glow moves inside the card only: the panel's margins keep their pixels.
    connect(m_glassTimeline, &FrameTimeline::tick, this, [this] { update(frame().cardRect().toAlignedRect()); });
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("Tavelin"));
    m_expansion->jumpTo(model->expanded() ? 1 : 0);

    connect(m_expansion, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(model, &Model::expandedChanged, this, &NotchView::onExpandedChanged);
    // The bar's idle content and the card's frame; the card's controls repaint themselves.
    for (auto signal : {&Model::geometryChanged, &Model::themeIDChanged, &Model::themeChanged}) {
        connect(model, signal, this, qOverload<>(&QWidget::update));
    }
    connect(model, &Model::timerChanged, this, [this] {
        if (!m_model->expanded())
            update();
    });
    connect(model, &Model::themeChanged, this, &NotchView::updateEnvironment);
    connect(model, &Model::themeIDChanged, this, &NotchView::followThemeChange);
    connect(m_theme, &ThemeTransition::changed, this, &NotchView::updateEnvironment);
    connect(model, &Model::geometryChanged, this, &NotchView::publishHitRegion);
    connect(model, &Model::geometryChanged, this, &NotchView::updateContent);
    for (auto signal : {&Model::geometryChanged, &Model::timerChanged, &Model::themeIDChanged,
                        &Model::enabledModulesChanged}) {
        connect(model, signal, this, &NotchView::updateCompactMusic);
    }
    for (auto signal : {&Model::glassTintChanged, &Model::ambientMotionChanged}) {
        connect(model, signal, this, &NotchView::updateGlassTimeline);
        connect(model, signal, this, qOverload<>(&QWidget::update));
    }
    connect(model->media(), &UniversalMedia::snapshotChanged, this, [this] {
        updateCompactMusic();
        update();
    });
    connect(model->media(), &UniversalMedia::artworkChanged, this, &NotchView::updateCompactMusic);
    if (m_appearance) {
        connect(m_appearance, &Appearance::changed, this, qOverload<>(&QWidget::update));
        connect(m_appearance, &Appearance::changed, this, &NotchView::updateGlassTimeline);
        connect(m_appearance, &Appearance::changed, this, &NotchView::updateCompactMusic);
        connect(m_appearance, &Appearance::changed, this, &NotchView::updateEnvironment);
    }
    updateCompactMusic();
}

bool NotchView::dark() const
{
    const QString theme = m_model->theme();
    if (theme == QLatin1String("Dark"))
        return true;
    if (theme == QLatin1String("System"))
        return m_appearance && m_appearance->colorScheme() == ColorScheme::Dark;
    return false;
}

NotchFrame NotchView::frame() const
{
    NotchFrame frame;
    frame.panelSize = size();
    frame.expanded = m_model->expanded();
    frame.expansion = m_expansion->value();
    frame.compactWidth = m_model->compactWidth();
    frame.compactHeight = m_model->compactHeight();
    frame.theme = m_theme->current();
    frame.dark = dark();
    frame.targeted = m_targeted;
    frame.timerRunning = m_model->running();
    frame.timerText = m_model->time();
    frame.showsIdleBar = !showsCompactMusic();
    if (frame.expanded) {
        GlassSurface glass;
        glass.theme = frame.theme;
        glass.dark = frame.dark;
        glass.tint = shownTint(m_model->glassTint());
        glass.animated = m_model->ambientMotion() && !(m_appearance && m_appearance->reduceMotion());
        glass.reduceTransparency = m_appearance && m_appearance->reduceTransparency();
        glass.blurBehind = m_appearance && m_appearance->blursBehindWindows();
        frame.glass = glass;
        frame.glassTime = GlassSurface::glowTime(m_clock.now());
    }
    return frame;
}

void NotchView::onExpandedChanged(bool expanded)
{
    if (expanded)
        m_opening.start();
    const Transition transition = m_model->lastTransition();
    m_expansion->animateTo(expanded ? 1 : 0, transition.response, transition.damping,
                           transition.kind == Transition::Kind::Spring);
    publishHitRegion();
    updateGlassTimeline();
    updateCompactMusic();
    updateContent();
    update();
}

void NotchView::followThemeChange()
{
    // Every themed colour of the card and the bar moves to the new theme together.
    m_theme->moveTo(m_model->palette(), m_environment->animationMilliseconds(ThemeTransition::Duration));
}

void NotchView::updateEnvironment()
{
    m_environment->setStyle(CardStyle{dark(), m_theme->current()});
    CardMenus::prepareToolTips(m_environment->style());
    if (m_compactMusic->isVisible())
        m_compactMusic->setTheme(m_theme->current());
    m_environment->setReduceMotion(m_appearance && m_appearance->reduceMotion());
    update();
}

QRect NotchView::contentRect() const
{
    // Around a camera housing the card lies over the top panel and keeps the bar's height
    // clear for the housing. Under a panel it starts below the panel's strip: nothing there
    // to keep clear, and a bar's height left empty would be a band above the tabs.
    const double top = m_model->nativeCameraWidth() > 0 ? m_model->compactHeight() : 0;
    const QSizeF card = NotchGeometry::CardSize;
    return QRectF((width() - card.width()) / 2, top, card.width(), card.height() - top).toAlignedRect();
}

void NotchView::updateContent()
{
    // The column fades in while moving down from 8 points above, riding the card's spring, and
    // is gone once the card has closed.
    const double progress = std::clamp(m_expansion->value(), 0.0, 1.0);
    const bool shown = m_model->expanded() || progress > 0.01;
    if (!shown) {
        m_content->hide();
        return;
    }
    QRect place = contentRect();
    place.translate(0, int(std::lround(-8 * (1 - progress))));
    m_content->setGeometry(place);

    // Nothing of the content shows outside the card's outline: not the music visual's glow in
    // the open card, not the content while the card is still smaller than it.
    const QPainterPath outline = frame().cardPath().translated(-QPointF(place.topLeft()));
    const bool settled = m_model->expanded() && progress >= 1;
    if (settled) {
        if (m_contentReveal) {
            m_content->setGraphicsEffect(nullptr);
            m_contentReveal = nullptr;
        }
        // A mask costs nothing per frame; it is hard-edged, but only faint glows reach it.
        m_content->setMask(QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill));
    } else {
        m_content->clearMask();
        if (!m_contentReveal) {
            m_contentReveal = new ShapeRevealEffect(m_content);
            m_content->setGraphicsEffect(m_contentReveal);
        }
        m_contentReveal->setOpacity(progress);
        m_contentReveal->setShape(outline);
    }
    m_content->show();
}

void NotchView::updateGlassTimeline()
{
    // The glow drifts only while the card is open and motion is wanted: a closed notch draws nothing.
    const bool reduceMotion = m_appearance && m_appearance->reduceMotion();
    m_glassTimeline->setPaused(!(m_model->expanded() && m_model->ambientMotion() && !reduceMotion));
}

bool NotchView::showsCompactMusic() const
{
    return !m_model->expanded() && m_model->isEnabled(Pages::Music) && m_model->media()->snapshot().has_value();
}

void NotchView::updateCompactMusic()
{
    if (!showsCompactMusic()) {
        m_compactMusic->hide();
        return;
    }
    const MediaSnapshot snapshot = *m_model->media()->snapshot();
    m_compactMusic->setTrack(snapshot.title, snapshot.artist);
    m_compactMusic->setPlaying(snapshot.playing);
    m_compactMusic->setArtwork(m_model->media()->artworkImage());
    m_compactMusic->setTheme(m_theme->current());
    m_compactMusic->setNativeCameraWidth(m_model->nativeCameraWidth());
    m_compactMusic->setBarHeight(m_model->compactHeight());
    m_compactMusic->setTimerText(m_model->running() ? std::optional<QString>(m_model->time()) : std::nullopt);
    m_compactMusic->setReduceMotion(m_appearance && m_appearance->reduceMotion());
    const QRectF bar((width() - m_model->compactWidth()) / 2, 0, m_model->compactWidth(), m_model->compactHeight());
    m_compactMusic->setGeometry(bar.toAlignedRect());
    // The strip paints a full rectangle: keep the bar's rounded bottom corners.
    const QRectF local(QPointF(0, 0), bar.size());
    m_compactMusic->setMask(QRegion(NotchFrame::barPath(local).toFillPolygon().toPolygon(), Qt::WindingFill));
    m_compactMusic->show();
}

void NotchView::publishHitRegion()
{
    const QRegion region = frame().hitRegion();
    if (region == m_hitRegion)
        return;
    m_hitRegion = region;
    Q_EMIT hitRegionChanged(region);
}

void NotchView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintNotch(painter, frame(), &m_layers);
    reportFrame(event->region());
}

void NotchView::reportFrame(const QRegion &region)
{
    // Benchmarks read how much of the card each frame repaints, and how long an opening card
    // takes to reach the screen (its children paint in the same pass, before the next turn).
    static const bool reportFrames = qEnvironmentVariableIntValue("TAVELIN_DEBUG_FRAMES") == 1;
    if (!reportFrames)
        return;
    qint64 area = 0;
    for (const QRect &rect : region)
        area += qint64(rect.width()) * rect.height();
    std::fprintf(stderr, "card-frame %lld %d\n", static_cast<long long>(area), m_model->expanded() ? 1 : 0);
    std::fflush(stderr);
    if (m_opening.isValid()) {
        const QElapsedTimer opening = m_opening;
        m_opening.invalidate();
        QTimer::singleShot(0, this, [opening] {
            std::fprintf(stderr, "card-open %.3f\n", opening.nsecsElapsed() / 1e6);
            std::fflush(stderr);
        });
    }
    if (m_pageChange.isValid()) {
        const QElapsedTimer change = m_pageChange;
        m_pageChange.invalidate();
        QTimer::singleShot(0, this, [change, page = m_model->selected()] {
            std::fprintf(stderr, "card-page %s %.3f\n", qPrintable(page), change.nsecsElapsed() / 1e6);
            std::fflush(stderr);
        });
    }
}

void NotchView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    publishHitRegion();
    updateCompactMusic();
    updateContent();
}

void NotchView::mousePressEvent(QMouseEvent *event)
{
    // A tap on the collapsed bar opens the card.
    if (!m_model->expanded() && frame().cardPath().contains(event->position()))
        m_model->setExpanded(true);
    QWidget::mousePressEvent(event);
}

void NotchView::wheelEvent(QWheelEvent *event)
{
    // Scrolling on the compact strip turns the shown player's volume, a step per notch.
    if (!m_model->expanded() && m_compactMusic->isVisible() && m_compactMusic->geometry().contains(event->position().toPoint())) {
        if (const int steps = m_wheel.add(event->angleDelta()))
            m_model->media()->changeVolumeBy(steps * UniversalMedia::VolumeStep);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void NotchView::focusFirstControl()
{
    if (m_model->expanded())
        m_content->header()->focusSelectedTab();
}

void NotchView::keyPressEvent(QKeyEvent *event)
{
    // Keys the card's controls leave alone: Escape closes, Ctrl+Tab turns the pages.
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (m_model->expanded() && key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        m_model->setExpanded(false);
        return;
    }
    if (m_model->expanded() && (key == Qt::Key_Tab || key == Qt::Key_Backtab) && modifiers & Qt::ControlModifier) {
        const bool back = key == Qt::Key_Backtab || modifiers & Qt::ShiftModifier;
        m_content->header()->showAdjacentTab(back ? -1 : 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<QWidget *> NotchView::keyboardControls() const
{
    // The header as it is seen, then the page's controls in the order they were made (the
    // order of their layouts); the header's tabs are made last, so Qt's own order would not do.
    const auto reachable = [](const QWidget *widget) {
        return widget->isVisible() && widget->isEnabled() && widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy();
    };
    QList<QWidget *> controls;
    const QList<QWidget *> header = m_content->header()->keyboardOrder();
    std::copy_if(header.cbegin(), header.cend(), std::back_inserter(controls), reachable);
    for (QWidget *widget = m_content->nextInFocusChain(); widget && widget != m_content; widget = widget->nextInFocusChain()) {
        if (m_content->isAncestorOf(widget) && !header.contains(widget) && reachable(widget))
            controls.append(widget);
    }
    return controls;
}

bool NotchView::focusNextPrevChild(bool next)
{
    const QList<QWidget *> controls = m_model->expanded() ? keyboardControls() : QList<QWidget *>();
    if (controls.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype count = controls.size();
    const qsizetype current = controls.indexOf(QApplication::focusWidget());
    const qsizetype target = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : -1) + count) % count;
    QWidget *control = controls.at(target);
    control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A control in a scrolled row is brought into view.
    for (QWidget *parent = control->parentWidget(); parent && parent != this; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent))
            scroll->ensureWidgetVisible(control);
    }
    return true;
}

void NotchView::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    update();
}

void NotchView::dragEnterEvent(QDragEnterEvent *event)
{
    // Answered from the formats on offer. The list itself comes from the drag source, a round
    // trip to another process that may be busy just then; a source that has had no answer when
    // the hand lets go drops onto nothing. The list is read once the answer is out.
    if (!event->mimeData() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_draggedData = event->mimeData();
    m_dragVerdict = DragVerdict::Undecided;
    m_dragJustEntered = true;
    QMetaObject::invokeMethod(this, &NotchView::inspectDrag, Qt::QueuedConnection);
}

void NotchView::dragMoveEvent(QDragMoveEvent *event)
{
    // The move that comes with the enter is answered with it, before anything is read.
    if (std::exchange(m_dragJustEntered, false))
        return;
    if (m_dragVerdict == DragVerdict::Undecided)
        judgeDrag();
    // A drag found to carry no file (a web link) is refused from then on.
    if (m_dragVerdict == DragVerdict::Refused)
        event->ignore();
}

void NotchView::inspectDrag()
{
    if (!m_draggedData || m_dragVerdict != DragVerdict::Undecided)
        return;
    judgeDrag();
    if (m_dragVerdict == DragVerdict::Undecided)
        Q_EMIT dragListUnread();
}

void NotchView::judgeDrag()
{
    const QList<QUrl> urls = m_draggedData ? m_draggedData->urls() : QList<QUrl>();
    // Nothing read: a source gives its data only for the position it sent last.
    if (urls.isEmpty())
        return;
    if (std::none_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); })) {
        m_dragVerdict = DragVerdict::Refused;
        return;
    }
    m_dragVerdict = DragVerdict::Files;
    setTargeted(true);
    m_model->fileDragEntered();
}

void NotchView::endDrag()
{
    m_draggedData = nullptr;
    m_dragVerdict = DragVerdict::Undecided;
    m_dragJustEntered = false;
    setTargeted(false);
}

void NotchView::dragLeaveEvent(QDragLeaveEvent *event)
{
    endDrag();
    QWidget::dragLeaveEvent(event);
}

void NotchView::dropEvent(QDropEvent *event)
{
    const QList<QUrl> files = fileUrls(event->mimeData());
    endDrag();
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    m_model->dropFiles(files);
    event->acceptProposedAction();
}

} // namespace Tavelin
