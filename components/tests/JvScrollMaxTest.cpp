// The collapsible band box: bands in their order, a caption click folding its band, collapse and expand of all,
// moving and removing bands, and hidden bands taking no room.
#include "TJvScrollMax.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Three bands are added in the order one, two, three, and the box is shown and laid out before
// each test. removeBand deletes a band, and the fixture never frees the bands itself.
struct BandBox : ::testing::Test {
    TJvScrollMax box;
    TJvScrollMaxBand* bands[3] = {new TJvScrollMaxBand("one"), new TJvScrollMaxBand("two"),
                                  new TJvScrollMaxBand("three")};
    void SetUp() override {
        for (auto* b : bands) box.addBand(b);
        box.resize(200, 400);
        box.show();
        QApplication::processEvents();
    }
    std::vector<QString> order() {
        std::vector<QString> out;
        // Captions are read back by position, so the result shows the current order.
        for (int i = 0; i < box.bandCount(); ++i) out.push_back(box.band(i)->caption());
        return out;
    }
};

TEST_F(BandBox, ACaptionClickFoldsItsBandAndTheBandsBelowMoveUp) {
    // A folded band shrinks to its caption button's preferred height.
    const int captionHeight = bands[0]->captionButton()->sizeHint().height();
    EXPECT_EQ(bands[1]->y(), 63);
    QTest::mouseClick(bands[0]->captionButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(bands[0]->expanded());
    EXPECT_EQ(bands[0]->height(), captionHeight);
    // The band below moves up to sit right under the folded caption, so bands stack from the top
    // with no gap.
    EXPECT_EQ(bands[1]->y(), captionHeight);
    QTest::mouseClick(bands[0]->captionButton(), Qt::LeftButton);
    EXPECT_TRUE(bands[0]->expanded());
    EXPECT_EQ(bands[0]->height(), 63);
}

TEST_F(BandBox, CollapseAllAndExpandAll) {
    box.collapseAll();
    for (auto* b : bands) EXPECT_FALSE(b->expanded());
    box.expandAll();
    for (auto* b : bands) EXPECT_TRUE(b->expanded());
}

TEST_F(BandBox, OrderMovesBandsAndRemovingDeletesOne) {
    box.setBandOrder(bands[2], 0);
    EXPECT_EQ(order(), (std::vector<QString>{"three", "one", "two"}));
    // With three bands, asking for place 99 puts the band last.
    box.setBandOrder(bands[2], 99); // clamped to the end
    EXPECT_EQ(order(), (std::vector<QString>{"one", "two", "three"}));
    EXPECT_EQ(box.bandOrder(bands[1]), 1);
    QPointer<TJvScrollMaxBand> gone = bands[1];
    box.removeBand(bands[1]);
    // The QPointer turning null shows that removeBand deleted the band, not only took it out.
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(order(), (std::vector<QString>{"one", "three"}));
    // An index past the end gives nullptr.
    EXPECT_EQ(box.band(5), nullptr);
    box.clearBands();
    EXPECT_EQ(box.bandCount(), 0);
}

TEST_F(BandBox, AHiddenBandTakesNoRoom) {
    bands[1]->setVisible(false);
    QApplication::processEvents();
    // With band two hidden, band three takes its place at 63, where band two sat.
    EXPECT_EQ(bands[2]->y(), 63);
}

} // namespace
