#include "ui/kit/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tavelin {

namespace {

// One box pass from a contiguous line of `length` pixels to pixels `outStride` apart: each
// output is the mean of the 2r + 1 inputs around it, with transparent pixels beyond both ends.
void boxLine(const quint32 *in, quint32 *out, int length, qsizetype outStride, int r)
{
    const int window = 2 * r + 1;
    // Fixed-point reciprocal of the window so the inner loop has no division.
    const quint64 scale = (quint64(1) << 32) / quint64(window);
    quint32 sum[4] = {0, 0, 0, 0};
    auto add = [&](quint32 pixel) {
        sum[0] += pixel & 0xff;
        sum[1] += (pixel >> 8) & 0xff;
        sum[2] += (pixel >> 16) & 0xff;
        sum[3] += pixel >> 24;
    };
    auto subtract = [&](quint32 pixel) {
        sum[0] -= pixel & 0xff;
        sum[1] -= (pixel >> 8) & 0xff;
        sum[2] -= (pixel >> 16) & 0xff;
        sum[3] -= pixel >> 24;
    };
    auto mean = [&](quint32 channelSum) { return quint32((quint64(channelSum) * scale + (quint64(1) << 31)) >> 32); };

    for (int i = 0; i < std::min(r, length); ++i)
        add(in[i]);
    for (int x = 0; x < length; ++x) {
        if (x + r < length)
            add(in[x + r]);
        out[x * outStride] = mean(sum[0]) | (mean(sum[1]) << 8) | (mean(sum[2]) << 16) | (mean(sum[3]) << 24);
        if (x - r >= 0)
            subtract(in[x - r]);
    }
}

} // namespace

std::array<int, 3> GaussianBlur::boxSizes(double sigma)
{
    // Three boxes of widths wl or wl + 2 whose variances add up to sigma² (Kovesi's method).
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double m = std::round((12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[i] = std::max(1, i < m ? wl : wu);
    return sizes;
}

void GaussianBlur::apply(QImage &image, double radius)
{
    applyPixels(image, radius * image.devicePixelRatio());
}

void GaussianBlur::applyPixels(QImage &image, double sigma)
{
    if (image.isNull() || !std::isfinite(sigma) || sigma < 0.2)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);

    const int width = image.width();
    const int height = image.height();
    const qsizetype rowStride = image.bytesPerLine() / 4;
    auto *pixels = reinterpret_cast<quint32 *>(image.bits());
    std::vector<quint32> line(std::max(width, height));

    for (const int size : boxSizes(sigma)) {
        const int r = (size - 1) / 2;
        if (r == 0)
            continue;
        for (int y = 0; y < height; ++y) {
            quint32 *row = pixels + y * rowStride;
            std::copy(row, row + width, line.begin());
            boxLine(line.data(), row, width, 1, r);
        }
        for (int x = 0; x < width; ++x) {
            quint32 *column = pixels + x;
            for (int y = 0; y < height; ++y)
                line[y] = column[y * rowStride];
            boxLine(line.data(), column, height, rowStride, r);
        }
    }
}

} // namespace Tavelin
