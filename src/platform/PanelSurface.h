#pragma once

#include <QObject>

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
};

} // namespace Tavelin
