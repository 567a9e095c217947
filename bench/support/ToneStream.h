#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

namespace Tavelin::Bench {

// A sine played into the default output through a PipeWire stream of this process. The stream
// runs on silence from open() on, so turning the sound on involves no player's start-up, and it
// notes the moment it handed the audio server its first samples of the tone: where a delay
// "from the sound" starts. It asks for no latency of its own, leaving the graph's quantum to
// the other streams.
class ToneStream
{
public:
    explicit ToneStream(double frequency = 1000, double amplitude = 0.3);
    ~ToneStream();
    ToneStream(const ToneStream &) = delete;
    ToneStream &operator=(const ToneStream &) = delete;

    // Connects to the default output; false without an audio server.
    bool open();
    // Whether the server has asked for samples since open().
    bool isFlowing() const { return m_buffers.load() > 0; }

    // Turns the tone on or off from the next buffer on.
    void setSounding(bool sounding);
    // When (steady clock, nanoseconds) the first buffer holding the tone was handed over since
    // setSounding(true); 0 before it.
    qint64 firstSoundAt() const { return m_firstSoundAt.load(); }
    // Frames in the buffers the server asks for (its quantum), 0 before the first.
    int framesPerBuffer() const { return m_frames.load(); }

    static qint64 now();

private:
    struct Stream;
    static void process(void *data);

    double m_frequency;
    double m_amplitude;
    double m_phase = 0;
    std::unique_ptr<Stream> m_stream;
    std::atomic<bool> m_sounding = false;
    std::atomic<qint64> m_firstSoundAt = 0;
    std::atomic<qint64> m_buffers = 0;
    std::atomic<int> m_frames = 0;
};

} // namespace Tavelin::Bench
