/*
 * Lays out and paints the printed page of a wave. WavePictureRect works out the picture's
 * rectangle from the page size, the font height and the wave box's shape. PrintWave draws the
 * image and four text lines once per copy, starting a new page before each copy after the first.
 */
#include "WavePrint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace velmor {

QRect WavePictureRect(int w, int h, int fontHeight, QSize box) {
    const int a = w * 5 / 100, b = h * 7 / 100;
    // The bottom follows the box's aspect ratio at the printed width. Example: a 1000x1000 page
    // and a 900x300 box give a = 50 and b = 70, and the rectangle runs from y = 70 - 3f to y = 300
    // - 3f. A box of zero width gives zero height, which PrintWave skips as invalid.
    const int bottom = box.width() > 0 ? int((long double)(w - 2 * a) / box.width() * box.height()) - 3 * fontHeight
                                       : b - 3 * fontHeight;
    const int top = b - 3 * fontHeight;
    return QRect(a, top, w - 2 * a, bottom - top); // right and bottom exclusive, as the product's rectangles
}

bool PrintWave(QPrinter& printer, const WavePrintPage& page, int copies) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const int w = area.width(), h = area.height();
    const QFontMetrics metrics = painter.fontMetrics();
    const int f = metrics.height();
    const QRect picture = WavePictureRect(w, h, f, page.Box);
    const int a = w * 5 / 100, b = h * 7 / 100;
    // Texts are placed by their top edge, as the product placed them.
    auto text = [&](int x, int y, const QString& s) { painter.drawText(x, y + metrics.ascent(), s); };
    // A copies value below one still prints one page.
    for (int copy = 1; copy <= std::max(copies, 1); ++copy) {
        // A failed page break aborts the job and reports false.
        if (copy > 1 && !printer.newPage()) {
            printer.abort();
            return false;
        }
        if (!page.Wave.isNull() && picture.isValid()) painter.drawImage(picture, page.Wave);
        text(a, b, page.FileName);
        text(a, picture.y() + picture.height() - 2 * f, page.LengthLine);
        text(a, picture.y() + picture.height() - 4 * f, page.FormatLine);
        text(a, h - b - 3 * f, QStringLiteral("PAGE - ") + QString::number(copy));
    }
    return painter.end();
}

} // namespace velmor
