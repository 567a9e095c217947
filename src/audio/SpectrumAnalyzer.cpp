#include "audio/SpectrumAnalyzer.h"

#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tavelin {

namespace {

// How far each analysis moves a level towards what it heard: quick up, slow down.
constexpr float Rise = 0.75f;
constexpr float Fall = 0.22f;
// Below this a level is nothing, so silence ends in exactly empty bands.
constexpr float Rest = 0.004f;
// About 40 ms of audio per analysis: enough for the lowest bands, short enough to follow a beat.
constexpr double WindowSeconds = 0.04;
constexpr int MinRate = 1000;
constexpr int MaxRate = 768000;

int powerOfTwoAtLeast(double value)
{
    int size = 256;
    while (size < value)
        size *= 2;
    return size;
}

} // namespace

struct SpectrumAnalyzer::Fft
{
    explicit Fft(int size)
        : config(kiss_fftr_alloc(size, 0, nullptr, nullptr))
        , input(std::size_t(size))
        , output(std::size_t(size / 2 + 1))
    {
    }
    ~Fft() { kiss_fftr_free(config); }
    Fft(const Fft &) = delete;
    Fft &operator=(const Fft &) = delete;

    kiss_fftr_cfg config;
    std::vector<kiss_fft_scalar> input;
    std::vector<kiss_fft_cpx> output;
};

SpectrumAnalyzer::SpectrumAnalyzer(int sampleRate, int channels)
{
    if (sampleRate < MinRate || sampleRate > MaxRate || channels < 1 || channels > MaxChannels)
        return;
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_size = powerOfTwoAtLeast(sampleRate * WindowSeconds);
    m_hop = int(std::ceil(double(sampleRate) / AnalysesPerSecond));
    m_fft = std::make_unique<Fft>(m_size);
    if (!m_fft->config) {
        m_fft.reset();
        return;
    }
    m_ring.assign(std::size_t(m_size), 0.0f);
    m_amplitudes.assign(std::size_t(m_size / 2 + 1), 0.0f);
    m_window.resize(std::size_t(m_size));
    double sum = 0;
    for (int i = 0; i < m_size; ++i) {
        m_window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (m_size - 1)));
        sum += m_window[std::size_t(i)];
    }
    // A full-scale sine then reads amplitude 1 at its bin.
    for (float &w : m_window)
        w = float(w * 2 / sum);

    // Low rates cannot carry the top bands: the range stops short of half the rate.
    const double high = std::min(HighestFrequency, 0.475 * sampleRate);
    const double ratio = high / LowestFrequency;
    for (int band = 0; band <= BandCount; ++band)
        m_edges[std::size_t(band)] = LowestFrequency * std::pow(ratio, double(band) / BandCount);
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

int SpectrumAnalyzer::bandOf(double frequency) const
{
    if (!isValid() || !(frequency >= m_edges.front()) || !(frequency < m_edges.back()))
        return -1;
    const auto upper = std::upper_bound(m_edges.begin(), m_edges.end(), frequency);
    return int(upper - m_edges.begin()) - 1;
}

bool SpectrumAnalyzer::feed(std::span<const float> samples)
{
    if (!isValid())
        return false;
    const std::size_t frames = samples.size() / std::size_t(m_channels);
    // Only the newest window matters; older frames of a long chunk would be overwritten anyway.
    const std::size_t skipped = frames > std::size_t(m_size) ? frames - std::size_t(m_size) : 0;
    for (std::size_t frame = skipped; frame < frames; ++frame) {
        float mono = 0;
        for (int channel = 0; channel < m_channels; ++channel) {
            const float sample = samples[frame * std::size_t(m_channels) + std::size_t(channel)];
            if (std::isfinite(sample))
                mono += std::clamp(sample, -1.0f, 1.0f);
        }
        m_ring[m_write] = mono / float(m_channels);
        m_write = (m_write + 1) % m_ring.size();
    }
    m_sinceAnalysis += int(std::min<std::size_t>(frames, std::size_t(m_hop)));
    if (m_sinceAnalysis < m_hop)
        return false;
    // The remainder counts towards the next analysis, so buffers that do not divide the hop
    // still give 30 a second; never more than one per call.
    m_sinceAnalysis = std::min(m_sinceAnalysis - m_hop, m_hop - 1);
    analyse();
    return true;
}

void SpectrumAnalyzer::analyse()
{
    const std::size_t size = m_ring.size();
    for (std::size_t i = 0; i < size; ++i)
        m_fft->input[i] = m_ring[(m_write + i) % size] * m_window[i];
    kiss_fftr(m_fft->config, m_fft->input.data(), m_fft->output.data());
    for (std::size_t bin = 0; bin < m_amplitudes.size(); ++bin)
        m_amplitudes[bin] = std::hypot(m_fft->output[bin].r, m_fft->output[bin].i);

    for (int band = 0; band < BandCount; ++band) {
        const double amplitude = bandAmplitude(band);
        const double decibels = amplitude > 0 ? 20 * std::log10(amplitude) : FloorDecibels;
        const float target =
            float(std::clamp((decibels - FloorDecibels) / (CeilingDecibels - FloorDecibels), 0.0, 1.0));
        float &level = m_levels[std::size_t(band)];
        level += (target - level) * (target > level ? Rise : Fall);
        if (level < Rest)
            level = 0;
    }
}

// The loudest bin inside the band; a band narrower than a bin reads the spectrum at its centre.
double SpectrumAnalyzer::bandAmplitude(int band) const
{
    const double binWidth = double(m_sampleRate) / m_size;
    const int last = int(m_amplitudes.size()) - 1;
    const int first = std::clamp(int(std::ceil(bandLow(band) / binWidth)), 0, last);
    const int end = std::clamp(int(std::ceil(bandHigh(band) / binWidth)), 0, last + 1);
    if (first < end)
        return *std::max_element(m_amplitudes.begin() + first, m_amplitudes.begin() + end);
    const double position = std::sqrt(bandLow(band) * bandHigh(band)) / binWidth;
    const int below = std::clamp(int(position), 0, last);
    const int above = std::min(below + 1, last);
    const double t = position - below;
    return m_amplitudes[std::size_t(below)] * (1 - t) + m_amplitudes[std::size_t(above)] * t;
}

} // namespace Tavelin
