#pragma once

#include "platform/PointerMotionMonitor.h"

#include <QPointF>
#include <QPointer>

#include <optional>

class QWindow;

namespace Tavelin {

// The pointer as a Wayland client may know it: only while it is over one of our surfaces, from
// that surface's enter, motion and leave. The hover controller reads its position through the
// screens and sleeps until it enters again: while the pointer moves elsewhere nothing arrives,
// so the app does not wake.
class WaylandPointer final : public PointerMotionMonitor
{
    Q_OBJECT
public:
    using PointerMotionMonitor::PointerMotionMonitor;

    // Follows the pointer over this window (the panel).
    void track(QWindow *window);

    // In Qt desktop coordinates; no value while the pointer is over none of our surfaces.
    std::optional<QPointF> position() const { return m_position; }

    bool watch() override;
    void unwatch() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(std::optional<QPointF> position);

    QPointer<QWindow> m_window;
    std::optional<QPointF> m_position;
    bool m_watching = false;
};

} // namespace Tavelin
