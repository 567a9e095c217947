#pragma once

#include "platform/PanelSurface.h"
#include "platform/linux/X11DragPositionReplay.h"
#include "platform/linux/X11PointerCrossings.h"

#include <QPointer>
#include <QRegion>

#include <optional>

class QWidget;

namespace Tavelin {

// The notch panel's X11 window: which of its pixels take clicks (the input shape) and which
// are drawn at all (the bounding shape, used when no compositor makes transparency work).
// Changes reach the X server only when the value changes. The pointer counts as on the surface
// between the Enter and Leave events of the input shape.
class X11PanelSurface final : public PanelSurface
{
    Q_OBJECT
public:
    explicit X11PanelSurface(QWidget *window);

    // Before the window is first shown: on every workspace, above others, out of task lists.
    static void prepareWindow(QWidget *window);

    // Over the top panel (a camera housing in the screen's top edge) the window is a dock, which
    // window managers neither keep out of the panel's reserved strip nor push away; otherwise a
    // utility window. A window already shown is mapped again, as managers read the type only then.
    void setOverPanels(bool over) override;
    bool overPanels() const { return m_overPanels.value_or(false); }

    void setIgnoresMouseEvents(bool ignores) override;
    bool ignoresMouseEvents() const override { return m_ignores; }
    void setInputRegion(const QRegion &region) override;
    bool inputRegionHonoured() const override { return m_inputRegionHonoured; }

    // Xwayland hands the compositor the whole window for clicks, whatever its input shape says.
    // A Wayland session's X server is Xwayland, and newer ones name themselves.
    static bool serverIsXwayland();
    // The visible outline when there is no compositor; no value removes the bounding shape.
    void setBoundingRegion(const std::optional<QRegion> &region) override;

    // Asks KWin to blur what lies behind this part of the window; other window managers ignore it.
    void setBlurRegion(const std::optional<QRegion> &region) override;

    void repeatDragPosition() override { m_dragPosition.replay(); }

    // The input region last sent to the X server (for tests and diagnostics).
    QRegion appliedInputRegion() const { return m_appliedInput.value_or(QRegion()); }

private:
    void applyInputShape();

    QPointer<QWidget> m_window;
    std::optional<bool> m_overPanels;
    bool m_ignores = true;
    QRegion m_inputRegion;
    bool m_inputRegionHonoured = true;
    X11PointerCrossings m_crossings;
    X11DragPositionReplay m_dragPosition;
    std::optional<QRegion> m_appliedInput;
    std::optional<QRegion> m_appliedBounding;
    std::optional<std::optional<QRegion>> m_appliedBlur;
};

} // namespace Tavelin
