#include "EmbossDisabled.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>

#include <unordered_map>

namespace velmor {

namespace {

// True where the pixel drawn on white is not white: an opaque non-white pixel, or any see-through one whose blend
// with white is not white.
QImage onWhite(const QImage& image) {
    QImage canvas(image.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.drawImage(0, 0, image);
    return canvas;
}

bool inShape(const QImage& canvas, int x, int y) {
    return (reinterpret_cast<const QRgb*>(canvas.constScanLine(y))[x] & 0xFFFFFFu) != 0xFFFFFFu;
}

} // namespace

QImage shapeMask(const QImage& image) {
    const QImage canvas = onWhite(image);
    QImage mask(image.size(), QImage::Format_Mono);
    mask.setColorCount(2);
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    mask.fill(0);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (inShape(canvas, x, y)) mask.setPixel(x, y, 1);
    return mask;
}

QImage embossDisabled(const QImage& image, const QColor& highlight, const QColor& shadow) {
    const QImage canvas = onWhite(image);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QRgb hi = qPremultiply(highlight.rgba());
    const QRgb sh = qPremultiply(shadow.rgba());
    const int w = out.width(), h = out.height();
    // The highlight one pixel down and right first, then the shadow in place over it.
    for (int y = 0; y + 1 < h; ++y) {
        auto* below = reinterpret_cast<QRgb*>(out.scanLine(y + 1));
        for (int x = 0; x + 1 < w; ++x)
            if (inShape(canvas, x, y)) below[x + 1] = hi;
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (inShape(canvas, x, y)) line[x] = sh;
    }
    return out;
}

QImage embossDisabled(const QImage& image) {
    const QPalette palette = QGuiApplication::palette();
    const QColor light = palette.color(QPalette::Active, QPalette::Light);
    const QColor dark = palette.color(QPalette::Active, QPalette::Dark);
    // Image lists ask for the same images again and again (every change of a list, every icon of an action); an
    // image's cache key stays while its pixels do, so each look is made once.
    struct Key {
        qint64 image;
        QRgb light, dark;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept { return qHashMulti(0, k.image, k.light, k.dark); }
    };
    static std::unordered_map<Key, QImage, KeyHash> made;
    const Key key{image.cacheKey(), light.rgba(), dark.rgba()};
    if (const auto found = made.find(key); found != made.end()) return found->second;
    if (made.size() > 4096) made.clear();
    return made.emplace(key, embossDisabled(image, light, dark)).first->second;
}

} // namespace velmor
