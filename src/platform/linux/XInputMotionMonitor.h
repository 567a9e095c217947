#pragma once

#include "platform/PointerMotionMonitor.h"

#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

namespace Tavelin {

// Reports pointer motion anywhere on the screen through XInput 2 raw events on the root
// window. Raw events are selected only while watched, over a connection of its own, so Qt's
// event thread never sees them and a moving pointer costs nothing while nobody watches.
// Without XInput 2 (or off X11) watch() answers false.
class XInputMotionMonitor final : public PointerMotionMonitor
{
    Q_OBJECT
public:
    explicit XInputMotionMonitor(QObject *parent = nullptr);
    ~XInputMotionMonitor() override;

    XInputMotionMonitor(const XInputMotionMonitor &) = delete;
    XInputMotionMonitor &operator=(const XInputMotionMonitor &) = delete;

    // Reports the first motion after it was called, then stops watching by itself.
    bool watch() override;
    void unwatch() override;

    bool available() const { return m_connection != nullptr; }

private:
    void open();
    void close();
    bool select(bool watched);
    void drain();
    void fail();

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint8_t m_opcode = 0;
    bool m_touch = false;
    bool m_watching = false;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Tavelin
