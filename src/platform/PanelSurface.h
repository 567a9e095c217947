#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>

#include <optional>

class QWindow;

namespace Tavelin {

// The notch panel as the hover controller sees it: a surface that takes clicks only on a region
// of it, and that tells when the pointer comes onto that region and goes off it.
//
// Whether the pointer is on the surface comes from the surface's own enter and leave events,
// never from a global pointer position: such a position is stale whenever the pointer is over
// another client's surface the window system does not tell us about (XWayland), and reading it
// all along would wake the app for nothing. An implementation reports its enter and leave
// events through setPointerOnRegion(); a drag over the window counts as the pointer on it, as
// the pointer itself is reported only to the client that drags.
class PanelSurface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The part of the surface that takes clicks while it does not ignore them, in surface points.
    virtual void setInputRegion(const QRegion &region) = 0;
    // While true, no part takes clicks: they reach whatever lies beneath.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    virtual bool ignoresMouseEvents() const = 0;
    // False where the window system gives the whole surface clicks whatever the region says
    // (XWayland): the surface must then be no larger than what should take them.
    virtual bool inputRegionHonoured() const = 0;

    // What the window system needs to know of the panel window beyond its input; each does
    // nothing where it has no meaning.
    // Over the top panel (a camera housing in the screen's top edge) rather than under it.
    virtual void setOverPanels(bool over) { Q_UNUSED(over); }
    // The visible outline when nothing composites transparency; no value: the whole window.
    virtual void setBoundingRegion(const std::optional<QRegion> &region) { Q_UNUSED(region); }
    // Where the compositor should blur what lies behind the window.
    virtual void setBlurRegion(const std::optional<QRegion> &region) { Q_UNUSED(region); }
    // Above a full-screen window rather than under it, where the window system stacks panels
    // under full-screen windows unless told (layer-shell's top layer on sway).
    virtual void setAboveFullScreen(bool above) { Q_UNUSED(above); }
    // Whether the window may take keyboard focus (while the card is open).
    virtual void setKeyboardInteractive(bool interactive) { Q_UNUSED(interactive); }
    // The card was opened on request (not by the pointer): the window takes the keyboard at
    // once, without waiting for a click, while it may take it at all.
    virtual void takeKeyboard() {}
    // Delivers the drag over the window once more as it stands, where the window system can, so
    // that its data can be read after the source already has its answer.
    virtual void repeatDragPosition() {}

    // The pointer is over the region that takes clicks, or drags something over the window.
    bool pointerInside() const { return m_pointerOnRegion || m_dragOver; }

Q_SIGNALS:
    void pointerEntered();
    void pointerLeft();

protected:
    void setPointerOnRegion(bool on);
    // Drags over this window count as the pointer on the surface.
    void followDrags(QWindow *window);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changeInside(bool wasInside);

    bool m_pointerOnRegion = false;
    bool m_dragOver = false;
    QPointer<QWindow> m_dragWindow;
};

} // namespace Tavelin
