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
    // The overlay layer rather than the top one: compositors draw full-screen windows over the
    // top layer (sway). Where a surface cannot change its layer, the window is made anew.
    void setAboveFullScreen(bool above) override;
    void setKeyboardInteractive(bool interactive) override;
    // Keyboard interactivity only for a card opened on request: exclusive until the surface has
    // the keyboard, then on demand, so that a click elsewhere may take it away. A card opened by
    // the pointer asks for none: compositors that treat on demand as exclusive (sway 1.7) would
    // otherwise take the keyboard from the window the user types in.
    void takeKeyboard() override;
    // Where the compositor offers it (KWin): otherwise the plugin keeps it to itself.
    void setBlurRegion(const std::optional<QRegion> &region) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyInputRegion();
    void setKeyboardExclusive(bool exclusive);
    void applyKeyboardInteractivity();
    void placeAgain();

    static constexpr int MaxPlacementsPerOutput = 3;

    QPointer<QWidget> m_window;
    bool m_ignores = true;
    bool m_keyboardInteractive = false;
    bool m_keyboardRequested = false;
    QRegion m_inputRegion;
    int m_placements = 0;
    QMetaObject::Connection m_waitingForScreen;
};

} // namespace Tavelin
