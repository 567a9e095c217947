#include "ui/NotchView.h"

#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "media/UniversalMedia.h"
#include "platform/Appearance.h"
#include "ui/kit/Spring.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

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

} // namespace

NotchView::NotchView(Model *model, Appearance *appearance, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_expansion(new SpringAnimation(this))
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("Tavelin"));
    m_expansion->jumpTo(model->expanded() ? 1 : 0);

    connect(m_expansion, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(model, &Model::expandedChanged, this, &NotchView::onExpandedChanged);
    for (auto signal : {&Model::geometryChanged, &Model::timerChanged, &Model::themeIDChanged, &Model::themeChanged,
                        &Model::enabledModulesChanged, &Model::selectedChanged}) {
        connect(model, signal, this, qOverload<>(&QWidget::update));
    }
    connect(model, &Model::geometryChanged, this, &NotchView::publishHitRegion);
    connect(model->media(), &UniversalMedia::snapshotChanged, this, [this] {
        followActivity();
        update();
    });
    connect(model->codex(), &CodexProjects::pinnedChanged, model, &Model::updateContext);
    connect(model, &Model::followActivityChanged, model, [model] {
        model->setManualSelection(false);
        model->updateContext();
    });
    if (m_appearance)
        connect(m_appearance, &Appearance::changed, this, qOverload<>(&QWidget::update));

    const std::optional<MediaSnapshot> snapshot = model->media()->snapshot();
    m_lastPlaying = snapshot ? std::optional<bool>(snapshot->playing) : std::nullopt;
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
    frame.theme = m_model->palette();
    frame.dark = dark();
    frame.targeted = m_targeted;
    frame.timerRunning = m_model->running();
    frame.timerText = m_model->time();
    return frame;
}

void NotchView::onExpandedChanged(bool expanded)
{
    const Transition transition = m_model->lastTransition();
    m_expansion->animateTo(expanded ? 1 : 0, transition.response, transition.damping,
                           transition.kind == Transition::Kind::Spring);
    publishHitRegion();
    update();
}

void NotchView::followActivity()
{
    // Only a change of the playing flag (or of a track's presence) moves the automatic page.
    const std::optional<MediaSnapshot> snapshot = m_model->media()->snapshot();
    const std::optional<bool> playing = snapshot ? std::optional<bool>(snapshot->playing) : std::nullopt;
    if (playing == m_lastPlaying)
        return;
    m_lastPlaying = playing;
    m_model->updateContext();
}

void NotchView::publishHitRegion()
{
    const QRegion region = frame().hitRegion();
    if (region == m_hitRegion)
        return;
    m_hitRegion = region;
    Q_EMIT hitRegionChanged(region);
}

void NotchView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintNotch(painter, frame());
}

void NotchView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    publishHitRegion();
}

void NotchView::mousePressEvent(QMouseEvent *event)
{
    // A tap on the collapsed bar opens the card.
    if (!m_model->expanded() && frame().cardPath().contains(event->position()))
        m_model->setExpanded(true);
    QWidget::mousePressEvent(event);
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
    if (fileUrls(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
    m_model->fileDragEntered();
}

void NotchView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void NotchView::dropEvent(QDropEvent *event)
{
    const QList<QUrl> files = fileUrls(event->mimeData());
    setTargeted(false);
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    m_model->dropFiles(files);
    event->acceptProposedAction();
}

} // namespace Tavelin
