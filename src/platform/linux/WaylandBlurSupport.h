#pragma once

#include "platform/linux/BlurSupport.h"

namespace Tavelin {

// On Wayland, the compositor offers org_kde_kwin_blur_manager while it blurs (KWin, as long as
// its blur effect is loaded); the layer-shell plugin, which sees the globals, says so on the
// application object.
class WaylandBlurSupport final : public BlurSupport
{
    Q_OBJECT
public:
    explicit WaylandBlurSupport(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void read();
};

} // namespace Tavelin
