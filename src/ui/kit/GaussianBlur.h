#pragma once

#include <QImage>

#include <array>

namespace Tavelin {

// A Gaussian blur for premultiplied ARGB images, approximated by three successive box blurs
// in each direction (within a few percent of the true kernel, in linear time whatever the
// radius). Pixels outside the image count as transparent, so content fades out at the edges.
class GaussianBlur
{
public:
    // Blurs `image` in place. `radius` is the standard deviation in points; it is scaled by
    // the image's device pixel ratio. Images of another format are converted first.
    static void apply(QImage &image, double radius);
    // The same with the standard deviation given in pixels.
    static void applyPixels(QImage &image, double sigma);

    // Widths of the three box filters whose succession approximates a Gaussian of `sigma`.
    static std::array<int, 3> boxSizes(double sigma);
};

} // namespace Tavelin
