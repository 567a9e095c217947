#pragma once

#include <QObject>
#include <QRegion>

#include <optional>

namespace Tavelin {

// The notch panel as the hover controller sees it: a window whose clicks can fall through.
class PanelSurface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // While true, clicks reach whatever lies beneath the panel.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    virtual bool ignoresMouseEvents() const = 0;

    // What the window system needs to know of the panel window; each does nothing where it has
    // no meaning. The part that takes clicks while they are not ignored, in window points:
    virtual void setInputRegion(const QRegion &region) { Q_UNUSED(region); }
    // Over the top panel (a camera housing in the screen's top edge) rather than under it.
    virtual void setOverPanels(bool over) { Q_UNUSED(over); }
    // The visible outline when nothing composites transparency; no value: the whole window.
    virtual void setBoundingRegion(const std::optional<QRegion> &region) { Q_UNUSED(region); }
    // Where the compositor should blur what lies behind the window.
    virtual void setBlurRegion(const std::optional<QRegion> &region) { Q_UNUSED(region); }
    // Whether the window may take keyboard focus (while the card is open).
    virtual void setKeyboardInteractive(bool interactive) { Q_UNUSED(interactive); }
};

} // namespace Tavelin
