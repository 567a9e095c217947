/*
 * Keeps one widget per page id in a hash, building each the first time it is needed and reusing it
 * after, and switches the visible one whenever the model's selection changes. show() hides the
 * previous page and shows the next. When the card is open and visible and no ancestor carries a
 * graphics effect, show() fades the new page in through an opacity effect driven by m_fade over
 * the model's last transition. finishFade() takes that effect off when the animation ends or the
 * card closes. resizeEvent keeps every built page at the area's full size.
 */
#include "ui/PageArea.h"

#include "core/Model.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/pages/EmptyPage.h"
#include "ui/pages/FocusPage.h"
#include "ui/pages/MenuBarTrayPage.h"
#include "ui/pages/ModuleSettingsPage.h"
#include "ui/pages/MusicPage.h"
#include "ui/pages/ProjectsPage.h"
#include "ui/pages/ShelfPage.h"
#include "ui/pages/ThemeGallery.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace Tavelin {

PageArea::PageArea(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_fade(new QVariantAnimation(this))
{
    setFixedHeight(Height);
    setAttribute(Qt::WA_TranslucentBackground);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // Writes the animated 0…1 value into the fading page's opacity; the check skips ticks when no
    // fade effect is installed.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_effect)
            m_effect->setOpacity(value.toDouble());
    });
    // Once the fade ends, the effect is removed so the page paints directly again.
    connect(m_fade, &QVariantAnimation::finished, this, &PageArea::finishFade);
    // Every selection change goes through show(), which does nothing when the id maps to the page
    // already shown.
    connect(context.model, &Model::selectedChanged, this, [this] { show(m_context.model->selected()); });
    // A closing card fades its whole content, and Qt cannot paint a fading widget inside
    // another: a page fading in stops, and a page chosen while the card closes comes at once.
    connect(context.model, &Model::expandedChanged, this, [this](bool expanded) {
        // Acts only while a fade is running, since m_effect is set only by fadeIn().
        if (!expanded && m_effect) {
            // Stopped first so no later tick writes to the effect that finishFade() removes.
            m_fade->stop();
            finishFade();
        }
    });
    // The first page has no previous page, so it never fades.
    show(context.model->selected());
}

QString PageArea::pageFor(const QString &selected)
{
    return Pages::shown(selected);
}

QWidget *PageArea::build(const QString &page)
{
    if (page == Pages::Settings)
        return new ModuleSettingsPage(m_context, this);
    if (page == Pages::Home)
        return new EmptyPage(m_context, this);
    if (page == Pages::Music)
        return new MusicPage(m_context, this);
    if (page == Pages::Focus)
        return new FocusPage(m_context, this);
    if (page == Pages::Projects)
        return new ProjectsPage(m_context, this);
    if (page == Pages::Shelf)
        return new ShelfPage(m_context, this);
    if (page == Pages::Bar)
        return new MenuBarTrayPage(m_context, this);
    if (page == Pages::Themes)
        return new ThemeGallery(m_context, this);
    // An id that matches none of the known pages gets a blank widget.
    return new QWidget(this);
}

void PageArea::show(const QString &selected)
{
    const QString page = pageFor(selected);
    // A repeated id, or another id that maps to the same page, leaves everything as it is,
    // including a running fade.
    if (page == m_current)
        return;
    QWidget *previous = currentWidget();
    // value() gives null for a page that was never built, which triggers the build below.
    QWidget *next = m_pages.value(page);
    if (!next) {
        next = build(page);
        next->setObjectName(page);
        // A new page takes the area's size now; resizeEvent keeps it there afterwards.
        next->setGeometry(rect());
        m_pages.insert(page, next);
    }
    m_current = page;
    // Any fade on the outgoing page is stopped before its effect is removed below.
    m_fade->stop();
    if (previous) {
        // Setting a null effect makes Qt delete the old one, which is why m_effect is cleared
        // right after.
        previous->setGraphicsEffect(nullptr);
        previous->hide();
    }
    m_effect = nullptr;

    const Transition transition = m_context.model->lastTransition();
    // Only an EaseInOut transition fades. Any other kind gives 0 seconds, which
    // animationMilliseconds turns into 0. For example, EaseInOut at 0.25 s gives 250 ms unless
    // reduce motion is on.
    const double seconds = transition.kind == Transition::Kind::EaseInOut ? transition.duration : 0;
    // No fade for the first page, while hidden, while the card is closed, or inside an ancestor
    // that already has an effect.
    const bool fades = isVisible() && previous && m_context.model->expanded() && !insideFadingWidget();
    const int milliseconds = fades ? m_context.environment->animationMilliseconds(seconds) : 0;
    next->show();
    // With 0 ms the page stays at full opacity because no effect is installed.
    if (milliseconds > 0)
        fadeIn(next, milliseconds);
}

void PageArea::finishFade()
{
    if (QWidget *page = currentWidget())
        page->setGraphicsEffect(nullptr);
    m_effect = nullptr;
}

bool PageArea::insideFadingWidget() const
{
    // Walks every ancestor up to the top-level window; a graphics effect on any of them counts.
    for (const QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor->graphicsEffect())
            return true;
    }
    return false;
}

void PageArea::fadeIn(QWidget *page, int milliseconds)
{
    // The effect belongs to the page and starts at 0, so the page never shows at full opacity
    // before the first tick.
    m_effect = new QGraphicsOpacityEffect(page);
    m_effect->setOpacity(0);
    page->setGraphicsEffect(m_effect);
    m_fade->setDuration(milliseconds);
    m_fade->start();
}

void PageArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Hidden pages are resized too, so a page that is shown again comes back at the right size.
    for (QWidget *page : std::as_const(m_pages))
        page->setGeometry(rect());
}

} // namespace Tavelin
