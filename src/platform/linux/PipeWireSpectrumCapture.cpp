/*
 * Runs one capture session at a time. start() builds a thread loop and a PipeWire input stream
 * inside a Session, whose loop-thread callbacks build an analyser once the format is settled, feed
 * it each buffer, and post levels or a single failure back as queued calls. Each post carries the
 * session's generation, and deliver() and fail() drop any post whose generation is no longer
 * current, so nothing from a stopped or replaced session reaches the signals.
 */
#include "platform/linux/PipeWireSpectrumCapture.h"

#include "audio/SpectrumAnalyzer.h"
#include "platform/linux/PipeWireThreadStream.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <QMetaObject>

#include <algorithm>
#include <mutex>

namespace Tavelin {

// What the loop thread works with. Its callbacks only read the stream's buffers, analyse and
// post; the main thread touches it only while the thread is not running.
struct PipeWireSpectrumCapture::Session
{
    PipeWireSpectrumCapture *owner = nullptr;
    quint64 generation = 0;
    pw_thread_loop *loop = nullptr;
    pw_stream *stream = nullptr;
    spa_hook listener{};
    std::unique_ptr<SpectrumAnalyzer> analyzer;
    bool failed = false;

    // Tearing down through closeThreadStream stops the loop thread before the stream goes, so no
    // callback sees a half-destroyed session.
    ~Session() { closeThreadStream(loop, stream); }

    void post(const QList<float> &levels)
    {
        // Queued with owner as its context, so deliver() runs on the owner's thread, and the
        // levels travel captured by value.
        QMetaObject::invokeMethod(
            owner, [owner = owner, generation = generation, levels] { owner->deliver(generation, levels); },
            Qt::QueuedConnection);
    }

    void postFailure()
    {
        // A session reports failure at most once, however many callbacks run into a problem.
        if (failed)
            return;
        failed = true;
        QMetaObject::invokeMethod(
            owner, [owner = owner, generation = generation] { owner->fail(generation); }, Qt::QueuedConnection);
    }

    static void formatChanged(void *data, uint32_t id, const spa_pod *param)
    {
        auto *session = static_cast<Session *>(data);
        // Only a Format parameter counts; a null parameter or any other id leaves the analyser as
        // it is.
        if (!param || id != SPA_PARAM_Format)
            return;
        uint32_t mediaType = 0;
        uint32_t mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_audio
            || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
            return;
        spa_audio_info_raw raw{};
        if (spa_format_audio_raw_parse(param, &raw) < 0) {
            session->postFailure();
            return;
        }
        // Rate and channel count are capped at 2^30 before becoming int, so a huge value cannot
        // overflow; 48000 Hz and 2 channels pass through unchanged. Each new format replaces the
        // analyser.
        session->analyzer = std::make_unique<SpectrumAnalyzer>(int(std::min<uint32_t>(raw.rate, 1u << 30)),
                                                               int(std::min<uint32_t>(raw.channels, 1u << 30)));
        // A rate or layout nothing can analyse: the views keep their animation.
        if (!session->analyzer->isValid() || raw.format != SPA_AUDIO_FORMAT_F32)
            session->postFailure();
    }

    static void process(void *data)
    {
        auto *session = static_cast<Session *>(data);
        pw_buffer *buffer = pw_stream_dequeue_buffer(session->stream);
        if (!buffer)
            return;
        const spa_buffer *block = buffer->buffer;
        if (session->analyzer && block->n_datas > 0 && block->datas[0].data && block->datas[0].chunk) {
            const spa_data &plane = block->datas[0];
            // Offset and size are clamped into the mapped plane. With maxsize 4096, offset 4000
            // and size 400, only the 96 bytes up to the end are read, which is 24 floats; a
            // trailing partial float is dropped by the division.
            const uint32_t offset = std::min(plane.chunk->offset, plane.maxsize);
            const uint32_t size = std::min(plane.chunk->size, plane.maxsize - offset);
            const auto *samples = reinterpret_cast<const float *>(static_cast<const char *>(plane.data) + offset);
            if (session->analyzer->feed(std::span<const float>(samples, size / sizeof(float))))
                session->post(session->analyzer->levelList());
        }
        // The buffer goes back to the stream whether or not anything was analysed.
        pw_stream_queue_buffer(session->stream, buffer);
    }

    static void stateChanged(void *data, pw_stream_state, pw_stream_state state, const char *)
    {
        // An error covers a refused stream and an audio server that went away.
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            static_cast<Session *>(data)->postFailure();
    }

    static const pw_stream_events &events()
    {
        // Built once and shared by every session, since the table holds only function pointers.
        static const pw_stream_events table = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = &Session::stateChanged;
            e.param_changed = &Session::formatChanged;
            e.process = &Session::process;
            return e;
        }();
        return table;
    }
};

PipeWireSpectrumCapture::PipeWireSpectrumCapture(QObject *parent)
    : SpectrumCapture(parent)
{
}

PipeWireSpectrumCapture::~PipeWireSpectrumCapture()
{
    stop();
}

void PipeWireSpectrumCapture::start()
{
    if (m_session)
        return;
    // pw_init runs once per process, however many captures start.
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });

    auto session = std::make_unique<Session>();
    session->owner = this;
    session->generation = ++m_generation;
    const quint64 generation = session->generation;
    session->loop = pw_thread_loop_new("tavelin-spectrum", nullptr);
    if (session->loop) {
        pw_properties *properties = pw_properties_new(
            PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Music",
            // The monitor of the default output rather than a microphone.
            "stream.capture.sink", "true", PW_KEY_NODE_NAME, NodeName, PW_KEY_APP_NAME, "Tavelin",
            PW_KEY_NODE_DESCRIPTION, "Tavelin spectrum", nullptr);
        session->stream = pw_stream_new_simple(pw_thread_loop_get_loop(session->loop), "Tavelin spectrum",
                                               properties, &Session::events(), session.get());
    }
    // result stays -1 when the loop or the stream could not be made, which sends start() down the
    // failure path without starting a loop.
    int result = -1;
    if (session->stream) {
        uint8_t buffer[1024];
        spa_pod_builder builder{};
        spa_pod_builder_init(&builder, buffer, sizeof buffer);
        spa_audio_info_raw wanted{};
        wanted.format = SPA_AUDIO_FORMAT_F32;
        // The offer fixes only the sample format, as 32-bit float; formatChanged still checks what
        // was agreed.
        const spa_pod *params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &wanted)};
        // Fails at once when no audio server answers.
        result = pw_stream_connect(session->stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                                   pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params,
                                   1);
    }
    if (result < 0 || pw_thread_loop_start(session->loop) < 0) {
        session.reset();
        // Posted rather than emitted, so failed() never arrives inside start(). A later start()
        // changes the generation, and this post is then ignored.
        QMetaObject::invokeMethod(this, [this, generation] { fail(generation); }, Qt::QueuedConnection);
        return;
    }
    m_session = std::move(session);
}

void PipeWireSpectrumCapture::stop()
{
    if (!m_session)
        return;
    // The generation moves first, so any level or failure posted before or during teardown is
    // stale when it arrives.
    ++m_generation;
    m_session.reset();
}

void PipeWireSpectrumCapture::deliver(quint64 generation, const QList<float> &levels)
{
    if (generation == m_generation && m_session)
        Q_EMIT bandsCaptured(levels);
}

void PipeWireSpectrumCapture::fail(quint64 generation)
{
    if (generation != m_generation)
        return;
    // The session ends before failed() is emitted, so isActive() is already false for listeners.
    stop();
    Q_EMIT failed();
}

} // namespace Tavelin
