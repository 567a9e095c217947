#include "artwork/CoverImage.h"

#include "platform/SelfContainedSvg.h"

#include <QBuffer>
#include <QImageReader>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace Tavelin {

namespace {

// libpng reports errors by longjmp: everything that must be freed lives in this state, made
// before the jump point, so a jump skips no destructor.
struct PngDecoding
{
    const uchar *data = nullptr;
    size_t size = 0;
    size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QSize source;
    QSize target;
    std::vector<png_byte> row;
    std::vector<quint64> sums;   // premultiplied RGBA per target pixel of the current band
    std::vector<quint32> counts; // source pixels per target pixel of the current band
    QImage image;

    ~PngDecoding() { png_destroy_read_struct(&png, &info, nullptr); }
};

void pngRead(png_structp png, png_bytep out, size_t length)
{
    auto *state = static_cast<PngDecoding *>(png_get_io_ptr(png));
    if (state->size - state->at < length)
        png_error(png, "truncated");
    std::memcpy(out, state->data + state->at, length);
    state->at += length;
}

void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void flushBand(PngDecoding &state, int targetRow)
{
    auto *line = reinterpret_cast<quint32 *>(state.image.scanLine(targetRow));
    for (int x = 0; x < state.target.width(); ++x) {
        const quint64 count = std::max<quint32>(1, state.counts[size_t(x)]);
        const quint64 *sum = &state.sums[size_t(x) * 4];
        uchar *pixel = reinterpret_cast<uchar *>(line + x);
        for (int c = 0; c < 4; ++c)
            pixel[c] = uchar((sum[c] + count / 2) / count);
    }
    std::fill(state.sums.begin(), state.sums.end(), 0);
    std::fill(state.counts.begin(), state.counts.end(), 0);
}

void accumulateRow(PngDecoding &state)
{
    const int width = state.source.width();
    const int targetWidth = state.target.width();
    for (int x = 0; x < width; ++x) {
        const size_t column = size_t(qint64(x) * targetWidth / width);
        const png_byte *pixel = &state.row[size_t(x) * 4];
        const quint32 alpha = pixel[3];
        quint64 *sum = &state.sums[column * 4];
        for (int c = 0; c < 3; ++c)
            sum[c] += (quint32(pixel[c]) * alpha + 127) / 255;
        sum[3] += alpha;
        ++state.counts[column];
    }
}

// Adam7 sends every 8th pixel of every 8th row first, and finer grids after: the first passes
// alone are the picture at an eighth, a quarter or half of its size. The coarsest grid that is
// still at least `target` is read, so a large interlaced picture costs what its grid costs.
int interlacedStep(const QSize &source, const QSize &target)
{
    for (int step : {8, 4, 2}) {
        if ((source.width() + step - 1) / step >= target.width() && (source.height() + step - 1) / step >= target.height())
            return step;
    }
    return 0;
}

bool decodeInterlacedGrid(PngDecoding &state, int step)
{
    const int width = state.source.width();
    const int height = state.source.height();
    const QSize grid((width + step - 1) / step, (height + step - 1) / step);
    // Kept in the state: a libpng error jumps past this function's locals.
    state.image = QImage(grid, QImage::Format_RGBA8888);
    if (state.image.isNull())
        return false;
    // Passes 1, 1-3 and 1-5 hold the grids of steps 8, 4 and 2.
    const int passes = step == 8 ? 1 : step == 4 ? 3 : 5;
    for (int pass = 0; pass < passes; ++pass) {
        const int columns = int(PNG_PASS_COLS(png_uint_32(width), pass));
        const int rows = int(PNG_PASS_ROWS(png_uint_32(height), pass));
        if (columns == 0 || rows == 0)
            continue; // libpng skips an empty pass too
        for (int r = 0; r < rows; ++r) {
            png_read_row(state.png, state.row.data(), nullptr);
            const int y = int(PNG_PASS_START_ROW(pass)) + (r << PNG_PASS_ROW_SHIFT(pass));
            if (y % step != 0)
                continue;
            auto *line = reinterpret_cast<quint32 *>(state.image.scanLine(y / step));
            for (int i = 0; i < columns; ++i) {
                const int x = int(PNG_PASS_START_COL(pass)) + (i << PNG_PASS_COL_SHIFT(pass));
                if (x % step == 0)
                    std::memcpy(line + x / step, &state.row[size_t(i) * 4], 4);
            }
        }
    }
    state.image = state.image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(state.target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return !state.image.isNull();
}

// True when the picture was decoded into state.image; false on any error, or when the PNG is
// interlaced and no grid of its first passes is as large as the target.
bool decodeRows(PngDecoding &state)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_set_user_limits(state.png, CoverImage::maxSide, CoverImage::maxSide);
    png_set_read_fn(state.png, &state, pngRead);
    png_read_info(state.png, state.info);
    const bool interlaced = png_get_interlace_type(state.png, state.info) != PNG_INTERLACE_NONE;
    const int step = interlaced ? interlacedStep(state.source, state.target) : 1;
    if (step == 0)
        return false;
    const int colour = png_get_color_type(state.png, state.info);
    png_set_expand(state.png);
    png_set_strip_16(state.png);
    png_set_gray_to_rgb(state.png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(state.png, state.info, PNG_INFO_tRNS))
        png_set_filler(state.png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(state.png, state.info);
    const int width = int(png_get_image_width(state.png, state.info));
    const int height = int(png_get_image_height(state.png, state.info));
    if (QSize(width, height) != state.source || png_get_rowbytes(state.png, state.info) != size_t(width) * 4)
        return false;

    state.row.resize(size_t(width) * 4);
    if (interlaced)
        return decodeInterlacedGrid(state, step);
    state.sums.assign(size_t(state.target.width()) * 4, 0);
    state.counts.assign(size_t(state.target.width()), 0);
    state.image = QImage(state.target, QImage::Format_RGBA8888_Premultiplied);
    if (state.image.isNull())
        return false;
    int band = 0;
    for (int y = 0; y < height; ++y) {
        png_read_row(state.png, state.row.data(), nullptr);
        const int targetRow = int(qint64(y) * state.target.height() / height);
        if (targetRow != band) {
            flushBand(state, band);
            band = targetRow;
        }
        accumulateRow(state);
    }
    flushBand(state, band);
    return true;
}

QImage scaledPng(const QByteArray &bytes, const QSize &source, const QSize &target)
{
    PngDecoding state;
    state.data = reinterpret_cast<const uchar *>(bytes.constData());
    state.size = size_t(bytes.size());
    state.source = source;
    state.target = target;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!state.png)
        return {};
    state.info = png_create_info_struct(state.png);
    if (!state.info || !decodeRows(state))
        return {};
    return state.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool withinBounds(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= CoverImage::maxSide
        && size.height() <= CoverImage::maxSide && qint64(size.width()) * size.height() <= CoverImage::maxPixels;
}

} // namespace

QSize CoverImage::fitted(const QSize &size, int limit)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= limit)
        return size;
    const double scale = double(limit) / longest;
    return QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
}

QImage CoverImage::decode(const QByteArray &input, int side, qint64 budget)
{
    if (input.isEmpty() || input.size() > maxInputBytes)
        return {};
    const std::optional<QByteArray> safe = SelfContainedSvg::sanitized(input);
    if (!safe)
        return {};
    const QByteArray &bytes = *safe;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    if (!withinBounds(size))
        return {};
    const QSize target = fitted(size, side);
    const bool fitsBudget = qint64(size.width()) * size.height() <= budget;

    if (target != size && reader.format() == "png") {
        if (QImage scaled = scaledPng(bytes, size, target); !scaled.isNull())
            return scaled;
    }
    // JPEG's decoder scales by itself; any other format is decoded whole, so only within budget.
    const bool decoderScales = target != size && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (!decoderScales && !fitsBudget)
        return {};
    if (decoderScales)
        reader.setScaledSize(target);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    const QSize upright =
        reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? target.transposed() : target;
    if (image.size() != upright)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    .scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace Tavelin
