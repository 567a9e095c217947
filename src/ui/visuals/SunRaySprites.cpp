#include "ui/visuals/SunRaySprites.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/GaussianBlur.h"
#include "ui/kit/StandardColors.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

using Glow = RainbowSunSpectrum::Glow;
using Sun = RainbowSunSpectrum;

// How far the glow reaches either side of a ray's line, in points.
double glowExtent(Glow glow)
{
    // A blurred glow fades out three standard deviations past its stroke.
    return glow == Glow::Blurred ? Sun::blurredGlowWidth / 2 + 3 * Sun::glowBlur + 1 : Sun::softGlowWidth / 2;
}

int hueStepOf(const QColor &color)
{
    const double hue = std::max(0.0f, color.hsvHueF());
    return int(std::lround(hue * SunRaySprites::hueSteps)) % SunRaySprites::hueSteps;
}

} // namespace

bool SunRaySprites::paint(QPainter &painter, const RainbowSunSpectrum &sun, const QRectF &rect, Glow glow)
{
    const QTransform world = painter.worldTransform();
    if (world.type() > QTransform::TxScale || !(world.m11() > 0) || !qFuzzyCompare(world.m11(), world.m22()))
        return false;
    const QList<Sun::Ray> rays = sun.rays(rect.size());
    if (rays.isEmpty())
        return false;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Shape shape{world.m11() * ratio, Sun::longestRay(rect.size()), glow};
    if (!(shape == m_shape)) {
        m_sprites.clear();
        m_shape = shape;
        // A clear margin of two pixels round the picture: turned, its edges cross only
        // transparent pixels and need no anti-aliasing.
        m_start = int(std::ceil(glowExtent(glow) * shape.scale)) + 2;
        m_reachPixels = int(std::ceil(shape.reach * shape.scale));
    }
    if (2 * m_start + m_reachPixels > BlurLayer::maximumPixels)
        return false;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double height = 2 * m_start;
    for (const Sun::Ray &ray : rays) {
        const QImage &image = sprite(hueStepOf(ray.color), sun.opacity());
        const QPointF from = world.map(rect.topLeft() + ray.line.p1());
        const double length = std::clamp(ray.line.length() * shape.scale, 0.0, double(m_reachPixels));
        QTransform place;
        place.translate(from.x(), from.y());
        place.rotateRadians(std::atan2(ray.line.dy(), ray.line.dx()));
        place.scale(1 / ratio, 1 / ratio);
        place.translate(-m_start, -m_start);
        painter.setWorldTransform(place);
        // The ray from its start to its length, then the end of the longest ray moved there.
        const QRectF body(0, 0, m_start + length, height);
        painter.drawImage(body, image, body);
        painter.drawImage(QRectF(body.right(), 0, m_start, height), image,
                          QRectF(m_start + m_reachPixels, 0, m_start, height));
    }
    painter.restore();
    return true;
}

const QImage &SunRaySprites::sprite(int hueStep, double opacity)
{
    // The opacity is one of two, playing or paused.
    const QColor color = QColor::fromHsvF(float(hueStep) / hueSteps, 0.9f, 1.0f, float(opacity));
    const qint64 key = qint64(hueStep) << 32 | color.alpha();
    auto kept = m_sprites.find(key);
    if (kept == m_sprites.end())
        kept = m_sprites.insert(key, drawSprite(color));
    return *kept;
}

// The longest ray, lying from left to right through the middle. Glow and stroke blend as they
// do stroked one after the other.
QImage SunRaySprites::drawSprite(const QColor &color) const
{
    const double scale = m_shape.scale;
    QImage image(2 * m_start + m_reachPixels, 2 * m_start, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QLineF line(m_start, m_start, m_start + m_reachPixels, m_start);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_shape.glow == Glow::Blurred) {
        QImage glow(image.size(), QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        QPainter glowPainter(&glow);
        glowPainter.setRenderHint(QPainter::Antialiasing);
        glowPainter.setPen(QPen(StandardColors::withOpacity(color, Sun::blurredGlowOpacity), Sun::blurredGlowWidth * scale,
                                Qt::SolidLine, Qt::RoundCap));
        glowPainter.drawLine(line);
        glowPainter.end();
        GaussianBlur::applyPixels(glow, Sun::glowBlur * scale);
        painter.drawImage(0, 0, glow);
    } else {
        painter.setPen(QPen(StandardColors::withOpacity(color, Sun::softGlowOpacity), Sun::softGlowWidth * scale,
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(line);
    }
    painter.setPen(QPen(color, Sun::strokeWidth * scale, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.drawLine(line);
    return image;
}

} // namespace Tavelin
