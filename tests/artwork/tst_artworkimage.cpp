#include "ArtworkTestImages.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "artwork/ArtworkImage.h"
#include "artwork/CoverImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <png.h>

#include <vector>

using namespace Tavelin;
using Tavelin::Testing::encodedImage;

namespace {

QByteArray solid(int width, int height, const char *format = "png")
{
    // One bit per pixel keeps even 30 million pixels cheap to build and encode.
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1);
    return encodedImage(image, format);
}

// An Adam7-interlaced RGB PNG: the left half one colour, the right half another.
QByteArray interlacedPng(int width, int height, QColor left, QColor right)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes, [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        const QColor colour = x < width / 2 ? left : right;
        row[size_t(x) * 3] = png_byte(colour.red());
        row[size_t(x) * 3 + 1] = png_byte(colour.green());
        row[size_t(x) * 3 + 2] = png_byte(colour.blue());
    }
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y)
            png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The 54-byte header of a 24-bit BMP claiming the given size, with no pixels after it.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray header(54, '\0');
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, header.data() + at); };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    qToLittleEndian<quint16>(1, header.data() + 26);
    qToLittleEndian<quint16>(24, header.data() + 28);
    return header;
}

// A GIF whose screen is width x height in the colour (30, 120, 210), with one 1-pixel frame:
// a few dozen bytes that decode to the whole screen.
QByteArray gifScreen(quint16 width, quint16 height)
{
    QByteArray gif("GIF89a");
    gif += char(width & 0xff);
    gif += char(width >> 8);
    gif += char(height & 0xff);
    gif += char(height >> 8);
    gif += QByteArray::fromHex("800000" "1e78d2" "000000"); // two colours, the first one the background
    gif += QByteArray::fromHex("2c" "0000" "0000" "0100" "0100" "00" "02" "024401" "00" "3b");
    return gif;
}

struct Decoded
{
    QByteArray format;
    QImage image;
};

Decoded decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    Decoded decoded{reader.format(), {}};
    decoded.image = reader.read();
    return decoded;
}

bool near(QColor actual, QColor expected)
{
    return qAbs(actual.red() - expected.red()) < 40 && qAbs(actual.green() - expected.green()) < 40
        && qAbs(actual.blue() - expected.blue()) < 40;
}

} // namespace

class TestArtworkImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_data();
    void sizes();
    void inputByteLimit();
    void orientationIsApplied();
    void transparencyIsFlattened();
    void refusesHugeHeadersWithoutDecoding();
    void coversAreScaledWhileDecoded_data();
    void coversAreScaledWhileDecoded();
    void budgetBoundsOnlyWholeDecoding();
    void coverKeepsTransparency();
    void interlacedPngsAreReadOnlyAsFarAsNeeded_data();
    void interlacedPngsAreReadOnlyAsFarAsNeeded();
    void drawingsDrawNothingFromOutside_data();
    void drawingsDrawNothingFromOutside();
};

void TestArtworkImage::sizes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("expected"); // invalid: nothing

    QTest::newRow("too narrow") << solid(31, 1000) << QSize();
    QTest::newRow("smallest") << solid(32, 32) << QSize(32, 32);
    QTest::newRow("not enlarged") << solid(200, 100) << QSize(200, 100);
    QTest::newRow("longest side 600") << solid(1200, 900) << QSize(600, 450);
    QTest::newRow("jpeg scaled while decoding") << solid(3000, 3000, "jpeg") << QSize(600, 600);
    QTest::newRow("widest side") << solid(12000, 32) << QSize(600, 2);
    QTest::newRow("too wide") << solid(12001, 32) << QSize();
    QTest::newRow("exactly 30 million pixels") << solid(5000, 6000) << QSize(500, 600);
    QTest::newRow("36 million pixels") << solid(6000, 6000) << QSize();
    QTest::newRow("not an image") << QByteArray("<html>Not found</html>") << QSize();
    QTest::newRow("empty") << QByteArray() << QSize();
    QTest::newRow("header only") << bmpHeader(64, 64) << QSize();
}

void TestArtworkImage::sizes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, expected);

    const std::optional<QByteArray> jpeg = ArtworkImage::normalized(bytes);
    QCOMPARE(jpeg.has_value(), expected.isValid());
    if (!jpeg)
        return;
    const Decoded decoded = decode(*jpeg);
    QCOMPARE(decoded.format, QByteArray("jpeg"));
    QCOMPARE(decoded.image.size(), expected);
}

void TestArtworkImage::inputByteLimit()
{
    // Bytes after the end of a PNG are ignored by decoders, so padding sets the size exactly.
    const QByteArray png = solid(64, 64);
    QVERIFY(ArtworkImage::normalized(png + QByteArray(3000000 - png.size(), '\0')));
    QVERIFY(!ArtworkImage::normalized(png + QByteArray(3000001 - png.size(), '\0')));
}

void TestArtworkImage::orientationIsApplied()
{
    // Stored 80 x 40, left half red, right half blue, tagged "rotate 90° clockwise".
    QImage stored(80, 40, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    }
    const std::optional<QByteArray> jpeg = ArtworkImage::normalized(encodedImage(stored, "jpeg", QImageIOHandler::TransformationRotate90));
    QVERIFY(jpeg);
    // Upright it is 40 x 80, red on top; the bytes carry no orientation left to apply.
    const Decoded upright = decode(*jpeg);
    QCOMPARE(upright.image.size(), QSize(40, 80));
    QVERIFY(near(upright.image.pixelColor(20, 10), Qt::red));
    QVERIFY(near(upright.image.pixelColor(20, 70), Qt::blue));
}

void TestArtworkImage::transparencyIsFlattened()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 64; ++y)
        image.setPixel(10, y, qRgba(0, 0, 255, 255));
    const std::optional<QByteArray> jpeg = ArtworkImage::normalized(encodedImage(image, "png"));
    QVERIFY(jpeg);
    const Decoded decoded = decode(*jpeg);
    QCOMPARE(decoded.format, QByteArray("jpeg"));
    QCOMPARE(decoded.image.size(), QSize(64, 64));
    QVERIFY(near(decoded.image.pixelColor(40, 32), Qt::white));
}

void TestArtworkImage::refusesHugeHeadersWithoutDecoding()
{
    // Headers that claim enormous sizes and carry no pixels: refused from the header alone.
    QVERIFY(!ArtworkImage::normalized(bmpHeader(60000, 60000)));
    QVERIFY(!ArtworkImage::normalized(bmpHeader(6000, 6000)));
    QVERIFY(!ArtworkImage::normalized(bmpHeader(-5, 100)));
}

void TestArtworkImage::coversAreScaledWhileDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("expected"); // invalid: nothing

    const auto filled = [](int width, int height, const char *format) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 210));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, format).write(image);
        return bytes;
    };
    QTest::newRow("small png as it is") << filled(40, 30, "png") << QSize(40, 30);
    QTest::newRow("png scaled row by row") << filled(2400, 1200, "png") << QSize(600, 300);
    QTest::newRow("jpeg scaled by its decoder") << filled(2400, 1200, "jpeg") << QSize(600, 300);
    // 25 million pixels of PNG are never held at once: the row scaler takes them.
    QTest::newRow("5000 x 5000 png") << solid(5000, 5000) << QSize(600, 600);
    QTest::newRow("bmp decoded whole") << filled(900, 700, "bmp") << QSize(600, 467);
    QTest::newRow("gif screen") << gifScreen(1500, 1000) << QSize(600, 400);
    QTest::newRow("beyond the pixel bound") << solid(6000, 6000) << QSize();
    QTest::newRow("header only") << bmpHeader(64, 64) << QSize();
    QTest::newRow("not an image") << QByteArray("GIF89a but not really") << QSize();
}

void TestArtworkImage::coversAreScaledWhileDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, expected);
    const QImage cover = CoverImage::decode(bytes);
    QCOMPARE(cover.isNull() ? QSize() : cover.size(), expected);
    if (!cover.isNull() && QTest::currentDataTag() != QByteArrayView("5000 x 5000 png"))
        QVERIFY(near(cover.pixelColor(cover.width() / 2, cover.height() / 2), QColor(30, 120, 210)));
}

void TestArtworkImage::budgetBoundsOnlyWholeDecoding()
{
    // With a budget of 100,000 pixels: PNG and JPEG are still scaled while decoded, a format
    // that can only be decoded whole is refused.
    constexpr qint64 budget = 100'000;
    QImage image(900, 700, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QCOMPARE(CoverImage::decode(encodedImage(image, "png"), 600, budget).size(), QSize(600, 467));
    QCOMPARE(CoverImage::decode(encodedImage(image, "jpeg"), 600, budget).size(), QSize(600, 467));
    QVERIFY(CoverImage::decode(encodedImage(image, "bmp"), 600, budget).isNull());
}

void TestArtworkImage::coverKeepsTransparency()
{
    QImage image(1200, 1200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 1200; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    }
    const QImage cover = CoverImage::decode(encodedImage(image, "png"));
    QCOMPARE(cover.size(), QSize(600, 600));
    QCOMPARE(cover.pixelColor(300, 100), QColor(255, 0, 0));
    QCOMPARE(cover.pixelColor(300, 500).alpha(), 0);
}

void TestArtworkImage::interlacedPngsAreReadOnlyAsFarAsNeeded_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("expected");
    // The first pass alone (every 8th pixel) is larger than the cover shown.
    QTest::newRow("30 million pixels") << QSize(6000, 5000) << QSize(600, 500);
    // Passes 1 to 3 (every 4th), and 1 to 5 (every 2nd).
    QTest::newRow("every 4th pixel") << QSize(3000, 2000) << QSize(600, 400);
    QTest::newRow("every 2nd pixel") << QSize(2000, 1999) << QSize(600, 600);
    QTest::newRow("odd sizes") << QSize(4801, 17) << QSize(600, 2);
}

void TestArtworkImage::interlacedPngsAreReadOnlyAsFarAsNeeded()
{
    // An interlaced picture is shown from its grid, without ever holding the whole of it.
    QFETCH(QSize, source);
    QFETCH(QSize, expected);
    const QColor left(200, 30, 40);
    const QColor right(20, 90, 220);
    const QByteArray bytes = interlacedPng(source.width(), source.height(), left, right);
    // Decoded whole, each would need more memory than Qt's readers are now allowed.
    const int allowed = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(8);
    const QImage cover = CoverImage::decode(bytes);
    QImageReader::setAllocationLimit(allowed);
    QCOMPARE(cover.size(), expected);
    QVERIFY(near(cover.pixelColor(cover.width() / 8, cover.height() / 2), left));
    QVERIFY(near(cover.pixelColor(cover.width() * 7 / 8, cover.height() / 2), right));
    // Cut short, it is nothing, not a crash.
    QVERIFY(CoverImage::decode(bytes.left(bytes.size() / 50), 600, 1'000'000).isNull());
}

void TestArtworkImage::drawingsDrawNothingFromOutside_data()
{
    QTest::addColumn<QString>("reference"); // %1: a FIFO nobody writes to
    QTest::newRow("path") << QStringLiteral("xlink:href='%1'");
    QTest::newRow("file URL") << QStringLiteral("xlink:href='file://%1'");
    QTest::newRow("plain href") << QStringLiteral("href='%1'");
}

void TestArtworkImage::drawingsDrawNothingFromOutside()
{
    // Qt's SVG reader opens what an <image> names as it draws; a FIFO there would hang the
    // decoding thread for good. Pictures inside the drawing (data: URIs) are still drawn.
    QFETCH(QString, reference);
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    QVERIFY(Tavelin::Testing::makeFifo(fifo));
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    blue.save(&pngBuffer, "PNG");
    const QByteArray drawing =
        QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='64' height='64'>"
                       "<rect width='64' height='64' fill='red'/>"
                       "<image x='0' y='0' width='32' height='32' xlink:href='data:image/png;base64,%1'/>"
                       "<g><image x='32' y='32' width='32' height='32' %2><title>x</title></image></g></svg>")
            .arg(QString::fromLatin1(png.toBase64()), reference.arg(fifo))
            .toUtf8();
    QImage cover;
    std::optional<QByteArray> normalized;
    QVERIFY(Tavelin::Testing::returnsWhileFifosWait(
        [&] {
            cover = CoverImage::decode(drawing);
            normalized = ArtworkImage::normalized(drawing);
        },
        {fifo}));
    QCOMPARE(cover.size(), QSize(64, 64));
    QCOMPARE(QColor(cover.pixel(8, 8)), QColor(Qt::blue));
    QCOMPARE(QColor(cover.pixel(48, 48)), QColor(Qt::red));
    QVERIFY(normalized.has_value());
    // Compressed drawings are not taken apart; they are refused.
    QVERIFY(CoverImage::decode(QByteArray("\x1f\x8b\x08\x00") + drawing).isNull());
}

TAVELIN_TEST_GUILESS_MAIN(TestArtworkImage)
#include "tst_artworkimage.moc"
