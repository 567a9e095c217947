#pragma once

#include "platform/PanelSurface.h"

#include <QPointer>
#include <QRegion>

class QWidget;

namespace Tavelin {

// The panel window as a layer surface (through the app's shell-integration plugin): which part
// takes pointer input, whether it sits under a top panel or over it, and whether it may take
// keyboard focus. Each is sent only when it changes. The pointer counts as on the surface
// between the compositor's enter and leave of its input region.
class WaylandPanelSurface final : public PanelSurface
{
    Q_OBJECT
public:
    // Before the window is first shown: it becomes a layer surface, placed anew when the
    // compositor withdraws it (its output went away).
    explicit WaylandPanelSurface(QWidget *window);

    void setIgnoresMouseEvents(bool ignores) override;
    bool ignoresMouseEvents() const override { return m_ignores; }
    void setInputRegion(const QRegion &region) override;
    // The compositor cuts the surface's input to the region itself.
    bool inputRegionHonoured() const override { return true; }

    void setOverPanels(bool over) override;
    void setKeyboardInteractive(bool interactive) override;
    // Where the compositor offers it (KWin): otherwise the plugin keeps it to itself.
    void setBlurRegion(const std::optional<QRegion> &region) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyInputRegion();
    void placeAgain();

    static constexpr int MaxPlacementsPerOutput = 3;

    QPointer<QWidget> m_window;
    bool m_ignores = true;
    QRegion m_inputRegion;
    int m_placements = 0;
    QMetaObject::Connection m_waitingForScreen;
};

} // namespace Tavelin
