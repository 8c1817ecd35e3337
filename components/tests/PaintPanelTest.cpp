/*
 * Renders TPaintPanel offscreen into images laid over a known colour. It checks the frame
 * geometry, which pixels the panel paints with and without erasing, and the rectangle it hands to
 * its paint callback.
 */
#include "TPaintPanel.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using velmor::TPaintPanel;

namespace {

// The image is filled with under first, so any pixel the panel leaves unpainted keeps that colour.
// DrawChildren without DrawWindowBackground stops Qt from filling the background itself.
QImage render(TPaintPanel& panel, QColor under) {
    QImage image(panel.size(), QImage::Format_ARGB32);
    image.fill(under);
    panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // no window background
    return image;
}

} // namespace

TEST(PaintPanel, FillsItsInsideOnlyWhenErasing) {
    TPaintPanel panel;
    panel.resize(40, 30);
    panel.setColor(Qt::yellow);
    panel.setBevelOuter(TPaintPanel::Bevel::Lowered);
    panel.setBevelWidth(2);
    panel.setBorderWidth(3);
    EXPECT_FALSE(panel.eraseBackground());
    // Bevel 2 plus border 3 put the inside 5 pixels in from each edge: 40 − 10 = 30 wide and 30 −
    // 10 = 20 high.
    EXPECT_EQ(panel.insideRect(), QRect(5, 5, 30, 20));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_OpaquePaintEvent));

    QImage image = render(panel, Qt::magenta);
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::magenta)) << "the inside is left to the painter";
    EXPECT_EQ(image.pixelColor(3, 15), QColor(Qt::yellow)) << "the border is drawn in the panel colour";
    EXPECT_EQ(image.pixelColor(0, 15).rgb(), panel.palette().color(QPalette::Dark).rgb()) << "lowered: shadow top-left";
    EXPECT_EQ(image.pixelColor(39, 15).rgb(), panel.palette().color(QPalette::Light).rgb());

    panel.setEraseBackground(true);
    EXPECT_FALSE(panel.testAttribute(Qt::WA_OpaquePaintEvent));
    image = render(panel, Qt::magenta);
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::yellow));
}

TEST(PaintPanel, OnPaintGetsTheRectangleInsideTheFrames) {
    TPaintPanel panel;
    panel.resize(20, 20);
    panel.setBevelInner(TPaintPanel::Bevel::Raised);
    QRect seen;
    panel.setOnPaint([&](QPainter& p, const QRect& inside) {
        seen = inside;
        p.fillRect(inside, Qt::cyan);
    });
    const QImage image = render(panel, Qt::magenta);
    EXPECT_EQ(seen, QRect(2, 2, 16, 16));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::cyan));
}
