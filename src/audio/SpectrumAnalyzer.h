#pragma once

#include <QList>

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace Tavelin {

// Turns interleaved float samples of any rate and channel count into forty log-spaced band
// levels between 0 and 1 that rise quickly and fall slowly. Analyses at most 30 times per second
// of audio, whatever size the chunks arrive in. Used on one thread at a time.
class SpectrumAnalyzer
{
public:
    static constexpr int BandCount = 40;
    static constexpr int AnalysesPerSecond = 30;
    static constexpr double LowestFrequency = 50;
    static constexpr double HighestFrequency = 16000;
    // Levels map this span of decibels below full scale onto 0…1.
    static constexpr double FloorDecibels = -72;
    static constexpr double CeilingDecibels = -12;
    static constexpr int MaxChannels = 64;

    using Levels = std::array<float, BandCount>;

    SpectrumAnalyzer(int sampleRate, int channels);
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer &) = delete;
    SpectrumAnalyzer &operator=(const SpectrumAnalyzer &) = delete;

    // A rate or channel count no audio stream has leaves the analyser inert.
    bool isValid() const { return m_fft != nullptr; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    int fftSize() const { return m_size; }

    // Takes whole frames of `samples` (a trailing partial frame is ignored). Returns true when an
    // analysis ran, i.e. levels() changed.
    bool feed(std::span<const float> samples);
    const Levels &levels() const { return m_levels; }
    QList<float> levelList() const { return QList<float>(m_levels.begin(), m_levels.end()); }

    // The band whose frequency range holds `frequency`, or -1 outside all bands.
    int bandOf(double frequency) const;
    double bandLow(int band) const { return m_edges[std::size_t(band)]; }
    double bandHigh(int band) const { return m_edges[std::size_t(band) + 1]; }

private:
    void analyse();
    double bandAmplitude(int band) const;

    struct Fft;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_size = 0;
    int m_hop = 0;
    std::unique_ptr<Fft> m_fft;
    std::vector<float> m_ring;
    std::size_t m_write = 0;
    int m_sinceAnalysis = 0;
    std::vector<float> m_window;
    std::vector<float> m_amplitudes;
    std::array<double, BandCount + 1> m_edges{};
    Levels m_levels{};
};

} // namespace Tavelin
