/*
 * Plays a sine tone, or silence, into a PipeWire output stream and records when the tone first
 * reached the server. open() initialises PipeWire once per process, builds a thread loop and a
 * stream owned by the Stream holder, and offers one 32-bit float stereo 48 kHz format. It stores
 * the holder and then starts the loop. process() then runs on the loop thread and fills each
 * buffer. It publishes the buffer count, the frames per buffer and the first-sound time through
 * atomics, so other threads can read them.
 */
#include "ToneStream.h"

#include "platform/linux/PipeWireThreadStream.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>

namespace Tavelin::Bench {

namespace {
constexpr int Rate = 48000;
constexpr int Channels = 2;
}

// Owns the loop and the stream together; its destructor hands both to closeThreadStream.
struct ToneStream::Stream
{
    pw_thread_loop *loop = nullptr;
    pw_stream *stream = nullptr;

    ~Stream() { closeThreadStream(loop, stream); }
};

ToneStream::ToneStream(double frequency, double amplitude)
    : m_frequency(frequency)
    , m_amplitude(amplitude)
{
}

ToneStream::~ToneStream()
{
    // The loop thread stops before the state it writes goes.
    m_stream.reset();
}

qint64 ToneStream::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ToneStream::open()
{
    // PipeWire is initialised once for all instances, however many streams are opened.
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    auto stream = std::make_unique<Stream>();
    stream->loop = pw_thread_loop_new("bench-tone", nullptr);
    if (!stream->loop)
        return false;
    // One event table serves every instance; the `this` passed as user data tells process() which
    // tone it fills.
    static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.process = &ToneStream::process;
        return e;
    }();
    pw_properties *properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                  PW_KEY_MEDIA_ROLE, "Music", PW_KEY_NODE_NAME, "bench-tone", nullptr);
    stream->stream =
        pw_stream_new_simple(pw_thread_loop_get_loop(stream->loop), "bench tone", properties, &events, this);
    if (!stream->stream)
        return false;
    // The format pod is built in this stack buffer, which stays alive until pw_stream_connect has
    // read it.
    uint8_t buffer[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_F32;
    format.rate = Rate;
    format.channels = Channels;
    const spa_pod *params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
    if (pw_stream_connect(stream->stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1)
        < 0)
        return false;
    // Kept before the loop runs: its callbacks find the stream here.
    m_stream = std::move(stream);
    // If the loop cannot start, the reset destroys the stream that was already connected.
    if (pw_thread_loop_start(m_stream->loop) < 0) {
        m_stream.reset();
        return false;
    }
    return true;
}

void ToneStream::setSounding(bool sounding)
{
    // The time is cleared before the flag is raised; in the other order, process() could stamp a
    // time that is then wiped out.
    if (sounding)
        m_firstSoundAt = 0;
    m_sounding = sounding;
}

void ToneStream::process(void *data)
{
    auto *self = static_cast<ToneStream *>(data);
    pw_buffer *buffer = pw_stream_dequeue_buffer(self->m_stream->stream);
    if (!buffer)
        return;
    spa_data &plane = buffer->buffer->datas[0];
    auto *samples = static_cast<float *>(plane.data);
    // Without mapped memory the buffer goes back unfilled, so the server is not left waiting for
    // it.
    if (!samples) {
        pw_stream_queue_buffer(self->m_stream->stream, buffer);
        return;
    }
    constexpr uint32_t stride = sizeof(float) * Channels;
    // Frames come from the buffer's capacity, capped by what the server requested. For example, a
    // maxsize of 8192 bytes at 8 bytes per frame gives 1024 frames, and a request of 256 trims
    // that to 256.
    uint32_t frames = plane.maxsize / stride;
    if (buffer->requested > 0)
        frames = std::min<uint32_t>(frames, uint32_t(buffer->requested));
    // Read once, so a whole buffer is either all tone or all silence.
    const bool sounding = self->m_sounding;
    const double step = 2 * std::numbers::pi * self->m_frequency / Rate;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const float value = sounding ? float(self->m_amplitude * std::sin(self->m_phase)) : 0.0f;
        // Wrapping keeps the phase below 2π so sin stays precise over a long run; silence resets
        // it to 0, so each tone starts at zero. At 1000 Hz each step is about 0.1309 rad.
        self->m_phase = sounding ? std::fmod(self->m_phase + step, 2 * std::numbers::pi) : 0.0;
        for (int channel = 0; channel < Channels; ++channel)
            samples[frame * Channels + uint32_t(channel)] = value;
    }
    plane.chunk->offset = 0;
    plane.chunk->stride = stride;
    plane.chunk->size = frames * stride;
    pw_stream_queue_buffer(self->m_stream->stream, buffer);
    // The time is taken after queueing, and only for the first sounding buffer since the last
    // reset.
    if (sounding && self->m_firstSoundAt.load() == 0)
        self->m_firstSoundAt = now();
    self->m_frames = int(frames);
    ++self->m_buffers;
}

} // namespace Tavelin::Bench
