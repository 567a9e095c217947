/*
 * Holds the card's style, reduce-motion flag and clock. Any widget finds the environment by
 * walking up its parents to the first one carrying the property that attach() set. The setters
 * emit changed() only on a real change.
 */
#include "ui/kit/CardEnvironment.h"

#include "platform/Clock.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

namespace Tavelin {

namespace {

constexpr const char *EnvironmentProperty = "tavelinCardEnvironment";

} // namespace

CardEnvironment::CardEnvironment(QObject *parent)
    : QObject(parent)
{
}

void CardEnvironment::setStyle(const CardStyle &style)
{
    if (m_style == style)
        return;
    m_style = style;
    Q_EMIT changed();
}

void CardEnvironment::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    Q_EMIT changed();
}

Clock &CardEnvironment::clock() const
{
    // Without its own clock, the environment uses the system clock.
    return m_clock ? *m_clock : SystemClock::instance();
}

int CardEnvironment::animationMilliseconds(double seconds) const
{
    if (m_reduceMotion || !std::isfinite(seconds) || seconds <= 0)
        return 0;
    // Rounded to the nearest millisecond: 0.25 s gives 250. Reduce motion, a non-finite value or a
    // non-positive value gives 0.
    return int(std::lround(seconds * 1000));
}

void CardEnvironment::attach(QWidget *root)
{
    root->setProperty(EnvironmentProperty, QVariant::fromValue<QObject *>(this));
}

const CardEnvironment &CardEnvironment::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(EnvironmentProperty);
        if (auto *environment = qobject_cast<CardEnvironment *>(value.value<QObject *>()))
            return *environment;
    }
    // Widgets with no attached environment among their ancestors all share this one default
    // instance.
    static const CardEnvironment defaults;
    return defaults;
}

} // namespace Tavelin
