// The image normaliser and the cover decoder: any bytes become a picture within the size
// rules, or nothing.
#include "FuzzApplication.h"
#include "FuzzInput.h"
#include "artwork/ArtworkImage.h"
#include "artwork/CoverImage.h"

#include <QImage>

using namespace Tavelin;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::ensureApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QByteArray> jpeg = ArtworkImage::normalized(bytes)) {
        const QImage image = QImage::fromData(*jpeg, "JPEG");
        Fuzz::require(!image.isNull());
        Fuzz::require(std::max(image.width(), image.height()) <= ArtworkImage::thumbnailSide);
    }
    // The cover decoder shows what it decodes at most at the shown size.
    const QImage cover = CoverImage::decode(bytes);
    Fuzz::require(cover.isNull() || std::max(cover.width(), cover.height()) <= CoverImage::shownSide);
    return 0;
}
