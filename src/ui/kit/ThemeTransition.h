#pragma once

#include "theme/NotchTheme.h"

#include <QEasingCurve>
#include <QObject>

class QVariantAnimation;

namespace Tavelin {

// Carries the card's colours from one theme to the next: the primary and secondary colours
// blend along an ease-in-out curve, while every other field of the theme (id, name, glow
// motion, spring) is the new theme's at once. A change in mid-flight starts from what is shown.
class ThemeTransition : public QObject
{
    Q_OBJECT
public:
    static constexpr double Duration = 0.35;

    explicit ThemeTransition(const NotchTheme &theme, QObject *parent = nullptr);

    const NotchTheme &current() const { return m_current; }
    const NotchTheme &target() const { return m_to; }
    bool isRunning() const;
    // Moves to `theme` over `milliseconds`, or at once when that is 0.
    void moveTo(const NotchTheme &theme, int milliseconds);

    // The theme shown `progress` (0 … 1, before easing) of the way from `from` to `to`.
    static NotchTheme blend(const NotchTheme &from, const NotchTheme &to, double progress);
    // The ease-in-out timing curve (a cubic Bézier through (0.42, 0) and (0.58, 1)).
    static QEasingCurve easingCurve();
    static double easeInOut(double progress);

Q_SIGNALS:
    void changed();

private:
    void show(const NotchTheme &theme);

    QVariantAnimation *m_animation;
    NotchTheme m_from;
    NotchTheme m_to;
    NotchTheme m_current;
};

} // namespace Tavelin
