#pragma once

#include "platform/linux/BlurSupport.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

namespace Tavelin {

// On X11, KWin's blur effect announces itself with a property of that name on the root window
// while it is loaded.
class X11BlurSupport final : public BlurSupport, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11BlurSupport(QObject *parent = nullptr);
    ~X11BlurSupport() override;

    // The window property a window sets to ask for the blur, and the effect's announcement.
    static constexpr const char *PropertyName = "_KDE_NET_WM_BLUR_BEHIND_REGION";

private:
    bool readAvailable() const;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    uint32_t m_atom = 0;
    uint32_t m_root = 0;
};

} // namespace Tavelin
