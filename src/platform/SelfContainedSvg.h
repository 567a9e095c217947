#pragma once

#include <QByteArray>

#include <optional>

namespace Tavelin {

// Qt's SVG reader loads whatever an <image> names, on the thread that decodes: a FIFO or a
// slow mount named there would hang it. Image bytes from outside pass through here first.
namespace SelfContainedSvg {

// Anything but an SVG drawing comes back unchanged. A drawing comes back without the <image>
// elements that name something outside it (only data: URIs stay). A compressed drawing, or
// one that is not well-formed, gives nothing.
std::optional<QByteArray> sanitized(const QByteArray &imageBytes);

} // namespace SelfContainedSvg

} // namespace Tavelin
