/*
 * Starts and stops a spectrum capture depending on three conditions: the preference is on, at
 * least one view wants bands, and the capture has not failed. setEnabled, setWanted and
 * captureFailed change that state and then call update. update starts or stops the capture only
 * when the combined answer flips, dropping old levels and emitting capturingChanged. receive
 * stamps each batch with the clock's uptime, and bands() hands it out only until it is StaleAfter
 * seconds old.
 */
#include "audio/LiveSpectrum.h"

#include "platform/Clock.h"
#include "platform/SpectrumCapture.h"

#include <cstdio>

namespace Tavelin {

namespace {

bool debugSpectrum()
{
    // Read once per process, so later changes to the variable have no effect.
    static const bool on = qEnvironmentVariableIntValue("TAVELIN_DEBUG_SPECTRUM") == 1;
    return on;
}

} // namespace

LiveSpectrum::LiveSpectrum(SpectrumCapture *capture, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_capture(capture)
    , m_clock(clock)
{
    if (m_capture) {
        connect(m_capture, &SpectrumCapture::bandsCaptured, this, &LiveSpectrum::receive);
        connect(m_capture, &SpectrumCapture::failed, this, &LiveSpectrum::captureFailed);
    }
}

void LiveSpectrum::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Toggling the preference clears a failure, so switching it back on tries the capture again.
    m_failed = false;
    update();
}

void LiveSpectrum::setWanted(const QObject *view, bool wanted)
{
    if (wanted == m_wanting.contains(view))
        return;
    if (wanted) {
        m_wanting.insert(view);
        // A view that goes away without saying so must not keep the capture running.
        connect(view, &QObject::destroyed, this, [this, view] { setWanted(view, false); });
        // Only the first view to arrive after none were wanting clears a failure; further views
        // joining do not retry.
        if (m_wanting.size() == 1)
            m_failed = false;
    } else {
        m_wanting.remove(view);
        disconnect(view, &QObject::destroyed, this, nullptr);
    }
    update();
}

std::optional<QList<float>> LiveSpectrum::bands() const
{
    // For example, bands received at uptime 10.0 and read at 10.3 are 0.3 seconds old, more than
    // 0.25, so empty.
    if (!m_capturing || m_receivedAt < 0 || m_clock.uptime() - m_receivedAt > StaleAfter)
        return std::nullopt;
    return m_levels;
}

void LiveSpectrum::update()
{
    const bool capture = m_capture && m_enabled && !m_wanting.isEmpty() && !m_failed;
    if (capture == m_capturing)
        return;
    m_capturing = capture;
    // Levels from an earlier run are dropped, so bands() stays empty until the first new batch
    // arrives.
    m_levels.clear();
    m_receivedAt = -1;
    if (capture)
        m_capture->start();
    else if (m_capture)
        m_capture->stop();
    if (debugSpectrum()) {
        std::fprintf(stderr, "spectrum-capture %s\n", capture ? "on" : "off");
        std::fflush(stderr);
    }
    Q_EMIT capturingChanged(capture);
}

void LiveSpectrum::receive(const QList<float> &levels)
{
    // Batches arriving after the capture was stopped are ignored.
    if (!m_capturing)
        return;
    m_levels = levels;
    m_receivedAt = m_clock.uptime();
    if (debugSpectrum()) {
        float loudest = 0;
        for (float level : levels)
            loudest = std::max(loudest, level);
        std::fprintf(stderr, "spectrum-bands %.3f\n", double(loudest));
        std::fflush(stderr);
    }
}

void LiveSpectrum::captureFailed()
{
    m_failed = true;
    update();
}

} // namespace Tavelin
