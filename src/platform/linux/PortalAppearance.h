#pragma once

#include "platform/Appearance.h"

#include <QAbstractNativeEventFilter>
#include <QDBusMessage>

#include <optional>

namespace Tavelin {

class BlurSupport;

// Reduce motion and the colour scheme from the XDG desktop portal's settings, followed live;
// reduce transparency while no compositing manager runs (transparent pixels would be black);
// whether the compositor blurs behind the card (KWin on X11 and on Wayland).
// TAVELIN_REDUCE_MOTION=1 forces reduce motion on.
class PortalAppearance final : public Appearance, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit PortalAppearance(QObject *parent = nullptr);
    ~PortalAppearance() override;

    bool reduceMotion() const override;
    bool reduceTransparency() const override { return !m_compositing; }
    ColorScheme colorScheme() const override { return m_scheme; }
    bool blursBehindWindows() const override;

    // Portal values, as read from the bus (exposed for tests).
    static std::optional<bool> animationsEnabled(const QVariant &value);
    static ColorScheme schemeFrom(const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage &message);

private:
    void readSetting(const QString &nameSpace, const QString &key);
    void apply(const QString &nameSpace, const QString &key, const QVariant &value);
    void watchCompositor();
    bool compositorRunning() const;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    bool m_animations = true;
    ColorScheme m_scheme = ColorScheme::Light;
    bool m_compositing = true;
    uint32_t m_compositorSelection = 0;
    uint8_t m_xfixesEventBase = 0;
    BlurSupport *m_blur;
};

} // namespace Tavelin
