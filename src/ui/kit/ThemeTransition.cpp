/*
 * Blends the shown theme from the colours on screen toward a target. A linear 0…1
 * QVariantAnimation drives blend(), which eases the progress and mixes primary and secondary while
 * taking every other field from the target. Because m_current holds what was last shown, a
 * moveTo() during an animation restarts from there. Each frame goes through show(), which stores
 * it and emits changed.
 */
#include "ui/kit/ThemeTransition.h"

#include "ui/kit/StandardColors.h"

#include <QPointF>
#include <QVariantAnimation>

#include <algorithm>

namespace Tavelin {

namespace {

bool sameColours(const NotchTheme &a, const NotchTheme &b)
{
    return a.id == b.id && a.primary == b.primary && a.secondary == b.secondary;
}

} // namespace

ThemeTransition::ThemeTransition(const NotchTheme &theme, QObject *parent)
    : QObject(parent)
    , m_animation(new QVariantAnimation(this))
    , m_from(theme)
    , m_to(theme)
    , m_current(theme)
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // The animation runs linearly; blend() applies the curve.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { show(blend(m_from, m_to, value.toDouble())); });
}

bool ThemeTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ThemeTransition::moveTo(const NotchTheme &theme, int milliseconds)
{
    // A repeat of the current target is ignored. A change of motion alone still gets through, and
    // lands at once below because its colours match.
    if (sameColours(theme, m_to) && theme.motion == m_to.motion)
        return;
    m_animation->stop();
    m_from = m_current;
    m_to = theme;
    if (milliseconds <= 0 || sameColours(m_from, m_to)) {
        show(theme);
        return;
    }
    m_animation->setDuration(milliseconds);
    m_animation->start();
    // The new theme's id and motion show at once, in the colours shown so far.
    show(blend(m_from, m_to, 0));
}

void ThemeTransition::show(const NotchTheme &theme)
{
    m_current = theme;
    Q_EMIT changed();
}

NotchTheme ThemeTransition::blend(const NotchTheme &from, const NotchTheme &to, double progress)
{
    const double eased = easeInOut(progress);
    NotchTheme shown = to;
    shown.primary = StandardColors::mix(from.primary, to.primary, eased);
    shown.secondary = StandardColors::mix(from.secondary, to.secondary, eased);
    return shown;
}

QEasingCurve ThemeTransition::easingCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A BezierSpline starts at (0, 0); control points (0.42, 0) and (0.58, 1) with end (1, 1) make
    // it slow at both ends and fast in the middle.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

double ThemeTransition::easeInOut(double progress)
{
    // Built once and shared by every call. Input outside 0…1 is clamped first, so 1.3 gives the
    // curve's value at 1.
    static const QEasingCurve curve = easingCurve();
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

} // namespace Tavelin
