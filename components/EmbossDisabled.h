#pragma once
// The embossed grey look of a disabled command's image: every pixel that is not white on a white ground (the image's
// shape) is drawn in the highlight colour one pixel down and right, then in the shadow colour in place. All other
// pixels stay transparent.

#include <QColor>
#include <QImage>

namespace velmor {

// The shape of image: true where the image drawn on white is not white.
QImage shapeMask(const QImage& image);

QImage embossDisabled(const QImage& image, const QColor& highlight, const QColor& shadow);
// With the application palette's light and dark colours (the button highlight and shadow); made once per image and
// palette, later calls with the same image (or a copy of it) answer from memory.
QImage embossDisabled(const QImage& image);

} // namespace velmor
