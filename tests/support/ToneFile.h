/*
 * Builds a 44-byte WAV header in memory (RIFF, a 16-byte integer-PCM fmt chunk, a data chunk),
 * appends interleaved little-endian samples, zeros first and then the sine, and writes the whole
 * buffer at once; false if the file cannot be opened or not every byte is written.
 */
#pragma once

#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace Tavelin::Testing {

// Writes a 16-bit PCM WAV file: `silence` seconds of nothing, then `seconds` of a sine at
// `frequency` with `amplitude` (0…1) on every channel.
inline bool writeToneFile(const QString &path, double frequency, double seconds, int rate = 48000, int channels = 2,
                          double amplitude = 0.3, double silence = 0)
{
    const auto silentFrames = std::uint32_t(silence * rate);
    // Both parts are truncated to whole frames, e.g. silence 0.5 and seconds 1 at 48000 Hz give
    // 24000 + 48000 = 72000 frames, which in stereo is 288000 data bytes.
    const auto frames = silentFrames + std::uint32_t(seconds * rate);
    const std::uint32_t dataBytes = frames * std::uint32_t(channels) * 2;
    QByteArray bytes;
    const auto put32 = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((value >> (8 * i)) & 0xff));
    };
    const auto put16 = [&bytes](std::uint16_t value) {
        bytes.append(char(value & 0xff));
        bytes.append(char(value >> 8));
    };
    bytes.append("RIFF");
    // Counts everything after this field: "WAVE" (4), the fmt chunk with its header (24), the data
    // chunk header (8) and the samples.
    put32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(std::uint16_t(channels));
    put32(std::uint32_t(rate));
    put32(std::uint32_t(rate * channels * 2));
    put16(std::uint16_t(channels * 2));
    put16(16);
    bytes.append("data");
    put32(dataBytes);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        double value = 0;
        if (frame >= silentFrames)
            value = amplitude * std::sin(2 * std::numbers::pi * frequency * (frame - silentFrames) / rate);
        // Amplitude 0.3 at a crest becomes lround(9830.1) = 9830; the signed value is
        // reinterpreted as unsigned so put16 writes its two's-complement bytes.
        const auto sample = std::uint16_t(std::int16_t(std::lround(value * 32767)));
        for (int channel = 0; channel < channels; ++channel)
            put16(sample);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace Tavelin::Testing
