#include "EmbossDisabled.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace velmor {

QImage shapeMask(const QImage& image) {
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter p(&onWhite);
        p.drawImage(0, 0, image);
    }
    QImage mask(image.size(), QImage::Format_Mono);
    mask.setColorCount(2);
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < onWhite.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        for (int x = 0; x < onWhite.width(); ++x) mask.setPixel(x, y, (line[x] & 0xFFFFFFu) != 0xFFFFFFu ? 1 : 0);
    }
    return mask;
}

QImage embossDisabled(const QImage& image, const QColor& highlight, const QColor& shadow) {
    const QImage mask = shapeMask(image);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QRgb hi = highlight.rgba();
    const QRgb sh = shadow.rgba();
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.pixelIndex(x, y) == 1 && x + 1 < out.width() && y + 1 < out.height())
                out.setPixel(x + 1, y + 1, qPremultiply(hi));
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.pixelIndex(x, y) == 1) out.setPixel(x, y, qPremultiply(sh));
    return out;
}

QImage embossDisabled(const QImage& image) {
    const QPalette palette = QGuiApplication::palette();
    return embossDisabled(image, palette.color(QPalette::Active, QPalette::Light),
                          palette.color(QPalette::Active, QPalette::Dark));
}

} // namespace velmor
