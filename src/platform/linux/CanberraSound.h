#pragma once

#include "platform/SystemSound.h"

#include <QMutex>

struct ca_context;

namespace Tavelin {

// Named alert sounds from the freedesktop sound theme through libcanberra. Playback runs off
// the main thread: without a sound server it fails there, quietly.
class CanberraSound final : public SystemSound
{
public:
    CanberraSound();
    ~CanberraSound() override;

    void play(const QString &name) override;
    // The sound theme's event id for one of our sound names ("Glass" is "complete").
    static QByteArray eventId(const QString &name);

private:
    QMutex m_mutex;
    ca_context *m_context = nullptr;
    bool m_failed = false;
};

} // namespace Tavelin
