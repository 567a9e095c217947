/*
 * Checks SpectrumAnalyzer, which takes interleaved float samples at a given rate and channel
 * count. Its feed method reports whether an analysis ran, and the analyzer keeps a level between 0
 * and 1 for each band. Helpers synthesise sine tones and cut them into chunks like an audio
 * server's buffers. The tests check which band a tone lights, how levels rise and decay between
 * analyses, how often analyses may run, and how invalid formats and non-finite samples are
 * handled. An analyzer keeps its state across feeds, so the order of feeds within a test matters.
 */
#include "audio/SpectrumAnalyzer.h"

#include "TestMain.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace Tavelin;

namespace {

// `seconds` of a sine at `frequency` and `amplitude`, interleaved on `channels` channels of which
// only the first `sounding` carry it (the others are silent).
std::vector<float> tone(double frequency, double seconds, int rate, int channels, int sounding, double amplitude = 0.1)
{
    // The frame count is truncated: 0.5 s at 22050 Hz gives 11025 frames.
    const auto frames = std::size_t(seconds * rate);
    std::vector<float> samples(frames * std::size_t(channels), 0.0f);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // One value per frame goes to channels 0 to sounding - 1; the other channels keep the
        // zeros the vector was initialised with.
        const float value = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(frame) / rate));
        for (int channel = 0; channel < sounding; ++channel)
            samples[frame * std::size_t(channels) + std::size_t(channel)] = value;
    }
    return samples;
}

// Feeds in chunks the size an audio server delivers; returns how many analyses ran.
int feedInChunks(SpectrumAnalyzer &analyzer, const std::vector<float> &samples, int chunkFrames = 1024)
{
    int analyses = 0;
    // The chunk size is counted in samples, frames times channels: 1024 stereo frames are 2048
    // floats.
    const std::size_t chunk = std::size_t(chunkFrames * analyzer.channels());
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
        // The last chunk may be shorter, and it need not hold whole frames if the total is not a
        // multiple of the channel count.
        const std::size_t size = std::min(chunk, samples.size() - at);
        analyses += analyzer.feed(std::span<const float>(samples.data() + at, size)) ? 1 : 0;
    }
    return analyses;
}

int loudestBand(const SpectrumAnalyzer &analyzer)
{
    const auto &levels = analyzer.levels();
    // max_element returns the first of equal maxima, so ties go to the lower band.
    return int(std::max_element(levels.begin(), levels.end()) - levels.begin());
}

} // namespace

class TestSpectrumAnalyzer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sineLightsItsBand_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sounding");
        QTest::newRow("48 kHz stereo") << 48000 << 2 << 2;
        QTest::newRow("44.1 kHz mono") << 44100 << 1 << 1;
        QTest::newRow("22.05 kHz mono") << 22050 << 1 << 1;
        QTest::newRow("22.05 kHz, 6 channels, one sounding") << 22050 << 6 << 1;
        QTest::newRow("96 kHz, 6 channels") << 96000 << 6 << 6;
        QTest::newRow("8 kHz mono") << 8000 << 1 << 1;
    }
    void sineLightsItsBand()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, sounding);
        SpectrumAnalyzer analyzer(rate, channels);
        QVERIFY(analyzer.isValid());
        QVERIFY(feedInChunks(analyzer, tone(1000, 0.5, rate, channels, sounding)) > 0);

        const int band = analyzer.bandOf(1000);
        QVERIFY(band >= 0);
        QCOMPARE(loudestBand(analyzer), band);
        QVERIFY2(analyzer.levels()[std::size_t(band)] > 0.5f, qPrintable(QString::number(analyzer.levels()[band])));
        // Far from the tone nothing shows.
        for (int other = 0; other < SpectrumAnalyzer::BandCount; ++other) {
            // Bands within two of the tone's band may hold leakage, so they are not checked.
            if (std::abs(other - band) > 2)
                QVERIFY2(analyzer.levels()[std::size_t(other)] < 0.05f, qPrintable(QString::number(other)));
        }
    }

    void silenceGivesEmptyBands()
    {
        SpectrumAnalyzer analyzer(48000, 2);
        QVERIFY(feedInChunks(analyzer, tone(1000, 0.5, 48000, 2, 0)) > 0);
        for (float level : analyzer.levels())
            QCOMPARE(level, 0.0f);
    }

    // Up at once, down gradually, and down to nothing once the sound stops.
    void levelsRiseQuicklyAndFallSlowly()
    {
        SpectrumAnalyzer analyzer(48000, 1);
        const int band = analyzer.bandOf(1000);
        feedInChunks(analyzer, tone(1000, 1.0, 48000, 1, 1));
        // After a full second of tone, the band's level has settled.
        const float settled = analyzer.levels()[std::size_t(band)];

        SpectrumAnalyzer fresh(48000, 1);
        const std::vector<float> oneAnalysis = tone(1000, 0.1, 48000, 1, 1);
        // 0.1 s at 48 kHz mono is 4800 samples, fed as three 1600-frame chunks. A quick attack
        // means even this short run must reach 70 % of the settled level.
        feedInChunks(fresh, oneAnalysis, 1600);
        QVERIFY(fresh.levels()[std::size_t(band)] >= 0.7f * settled);

        // 1600 samples at 48 kHz mono are 1/30 s, one interval under the 30-per-second limit, so
        // each silent feed can run an analysis.
        const std::vector<float> silence(1600, 0.0f);
        QVERIFY(analyzer.feed(silence));
        // The window still holds the tone's tail; the second silent analysis sees none of it.
        QVERIFY(analyzer.feed(silence));
        const float afterOne = analyzer.levels()[std::size_t(band)];
        QVERIFY(afterOne > 0.4f * settled);
        QVERIFY(afterOne < settled);
        // Sixty more silent feeds, two seconds of silence, must bring the level all the way to
        // zero.
        for (int i = 0; i < 60; ++i)
            analyzer.feed(silence);
        QCOMPARE(analyzer.levels()[std::size_t(band)], 0.0f);
    }

    void sweepMovesAcrossTheBands()
    {
        SpectrumAnalyzer analyzer(44100, 2);
        int previous = -1;
        for (double frequency : {80.0, 250.0, 700.0, 2000.0, 5500.0, 12000.0}) {
            feedInChunks(analyzer, tone(frequency, 0.4, 44100, 2, 2));
            const int band = loudestBand(analyzer);
            QCOMPARE(band, analyzer.bandOf(frequency));
            QVERIFY2(band > previous, qPrintable(QString::number(frequency)));
            previous = band;
        }
        QVERIFY(analyzer.bandOf(80) < 8);
        QVERIFY(analyzer.bandOf(12000) > 32);
    }

    // At most 30 a second of audio, whether it comes in crumbs or one lump.
    void analysesAreRateLimited()
    {
        SpectrumAnalyzer analyzer(48000, 2);
        const std::vector<float> second = tone(440, 1.0, 48000, 2, 2);
        // One second in 64-frame chunks is 750 feeds, yet only 29 or 30 of them may analyse.
        const int fromCrumbs = feedInChunks(analyzer, second, 64);
        QVERIFY2(fromCrumbs <= 30 && fromCrumbs >= 29, qPrintable(QString::number(fromCrumbs)));
        // Two seconds in a single 96000-frame feed still run just one analysis.
        QCOMPARE(feedInChunks(analyzer, tone(440, 2.0, 48000, 2, 2), 96000), 1);
    }

    void unusableFormatsStayInert_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("no rate") << 0 << 2;
        QTest::newRow("negative rate") << -48000 << 2;
        QTest::newRow("no channels") << 48000 << 0;
        QTest::newRow("absurd channels") << 48000 << 100000;
        QTest::newRow("absurd rate") << 2000000000 << 2;
    }
    void unusableFormatsStayInert()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        SpectrumAnalyzer analyzer(rate, channels);
        QVERIFY(!analyzer.isValid());
        const std::vector<float> samples(4096, 0.5f);
        QVERIFY(!analyzer.feed(samples));
        // An invalid analyzer reports -1 for 1000 Hz and leaves every level at zero.
        QCOMPARE(analyzer.bandOf(1000), -1);
        for (float level : analyzer.levels())
            QCOMPARE(level, 0.0f);
    }

    // Broken samples count as silence; a torn last frame is left out.
    void brokenSamplesAreSilence()
    {
        SpectrumAnalyzer analyzer(48000, 2);
        std::vector<float> samples = tone(1000, 0.5, 48000, 2, 2);
        // Every third sample becomes NaN and sample 1 becomes infinity; with two channels, the
        // NaNs fall on both channels in turn.
        for (std::size_t i = 0; i < samples.size(); i += 3)
            samples[i] = std::numeric_limits<float>::quiet_NaN();
        samples[1] = std::numeric_limits<float>::infinity();
        // One extra float leaves a torn final frame. The 1023-frame chunks are 2046 floats, so the
        // torn frame lands in the last, odd-length chunk.
        samples.push_back(1.0f);
        feedInChunks(analyzer, samples, 1023);
        for (float level : analyzer.levels())
            QVERIFY(std::isfinite(level) && level >= 0 && level <= 1);
        // Despite the damage, the tone's band must still be the loudest.
        QCOMPARE(loudestBand(analyzer), analyzer.bandOf(1000));
    }
};

TAVELIN_TEST_GUILESS_MAIN(TestSpectrumAnalyzer)
#include "tst_spectrumanalyzer.moc"
