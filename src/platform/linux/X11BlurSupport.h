#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

namespace Tavelin {

// Whether the compositor blurs behind windows that ask for it: KWin's blur effect announces
// itself with a property of that name on the root window while it is loaded. Followed live.
class X11BlurSupport final : public QObject, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11BlurSupport(QObject *parent = nullptr);
    ~X11BlurSupport() override;

    bool isAvailable() const { return m_available; }

    // The window property a window sets to ask for the blur, and the effect's announcement.
    static constexpr const char *PropertyName = "_KDE_NET_WM_BLUR_BEHIND_REGION";

Q_SIGNALS:
    void availableChanged();

private:
    bool readAvailable() const;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    uint32_t m_atom = 0;
    uint32_t m_root = 0;
    bool m_available = false;
};

} // namespace Tavelin
