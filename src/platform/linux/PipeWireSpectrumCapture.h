#pragma once

#include "platform/SpectrumCapture.h"

#include <memory>

namespace Tavelin {

// Listens to the default output's monitor through a PipeWire capture stream on a thread of its
// own, analyses there, and hands the band levels to the main thread at most 30 times a second.
// The session manager links the stream to whatever output is the default and moves it when the
// default changes. Nothing runs, not even the thread, while stopped.
class PipeWireSpectrumCapture final : public SpectrumCapture
{
    Q_OBJECT
public:
    explicit PipeWireSpectrumCapture(QObject *parent = nullptr);
    ~PipeWireSpectrumCapture() override;

    void start() override;
    void stop() override;
    bool isActive() const override { return m_session != nullptr; }

    // How the stream is named in the audio server's graph.
    static constexpr const char *NodeName = "tavelin-spectrum";

private:
    struct Session;
    void deliver(quint64 generation, const QList<float> &levels);
    void fail(quint64 generation);

    std::unique_ptr<Session> m_session;
    quint64 m_generation = 0;
};

} // namespace Tavelin
