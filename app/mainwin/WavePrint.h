#pragma once
// The printed page of a document: its wave picture stretched across the page with the file name, the length, the
// format and a page number, one page for each copy. The layout is the product's own: margins of 5 % of the page
// width and 7 % of its height, the picture as high as the wave box's shape makes it at the page's width, three text
// lines above its lower edge (so they overlap the picture's bottom), the page number near the foot.
//
// Fails (false) when the printer cannot be painted on or a new page cannot be started; the job is then aborted.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;

namespace velmor {

struct WavePrintPage {
    QImage Wave;        // the drawing of the wave box
    QSize Box;          // the wave box's size when it was drawn
    QString FileName;   // at the top left
    QString LengthLine; // "介质长度：..."
    QString FormatLine; // "音频格式：..."
};

// The rectangle the picture is stretched into on a page of width w and height h with text lines fontHeight high.
QRect WavePictureRect(int w, int h, int fontHeight, QSize box);

// Prints copies pages (at least one) of the page.
bool PrintWave(QPrinter& printer, const WavePrintPage& page, int copies);

} // namespace velmor
