/*
 * Checks the hint label that shows a list item's full text over the item when the text is too
 * wide. The fixture fills the list with 5000 check items, long on even rows and short on odd rows,
 * turns hints on and shows the list. moveTo scrolls a row into view and sends a plain mouse move
 * to the viewport at that row, which is what shows or hides the hint. The hint is the child QLabel
 * named HintWindow.
 */
#include "TLongCheckListBox.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using velmor::TLongCheckListBox;

namespace {

class LongCheckListBox : public ::testing::Test {
protected:
    void SetUp() override {
        box.setObjectName("LongCheckListBoxFavoriteFiles");
        box.resize(200, 300);
        for (int i = 0; i < kItems; ++i)
            box.addCheckItem(i % 2 ? QString("短 %1").arg(i)
                                   : QString("/home/用户/音乐/一个很长很长的文件夹名字/录音 %1 ").arg(i).repeated(3));
        box.setEnableHint(true);
        box.show();
        hint = box.findChild<QLabel*>("HintWindow");
        ASSERT_NE(hint, nullptr);
    }

    void moveTo(int row, int dx = 0) {
        QListWidgetItem* item = box.item(row);
        box.scrollToItem(item);
        // visualItemRect is in viewport coordinates, so the event goes to the viewport; dx shifts
        // the point within the same item.
        const QPoint p = box.visualItemRect(item).center() + QPoint(dx, 0);
        QMouseEvent e(QEvent::MouseMove, p, box.viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &e);
    }

    static constexpr int kItems = 5000;
    TLongCheckListBox box;
    QLabel* hint = nullptr;
};

} // namespace

TEST_F(LongCheckListBox, LongItemShowsItsFullTextOverTheItem) {
    EXPECT_EQ(box.count(), kItems);
    moveTo(kItems - 2); // far down a long list: positions come from the scrolled viewport
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), box.item(kItems - 2)->text());
    const QRect r = box.visualItemRect(box.item(kItems - 2));
    // The hint sits just right of the check box and a quarter of the check height above the item's
    // top, mapped to screen coordinates.
    const QPoint expected = box.viewport()->mapToGlobal(
        QPoint(r.left() + TLongCheckListBox::CheckWidth() + 1, r.top() - TLongCheckListBox::CheckHeight() / 4));
    EXPECT_EQ(hint->pos(), expected);
    // Its width is at most 400 plus the label's own left and right margins.
    EXPECT_LE(hint->width(), 400 + hint->contentsMargins().left() + hint->contentsMargins().right());
}

TEST_F(LongCheckListBox, ShortItemSameItemAndLeaving) {
    moveTo(1);
    EXPECT_FALSE(hint->isVisible()) << "a text that fits needs no hint";

    moveTo(0);
    ASSERT_TRUE(hint->isVisible());
    // Hiding it by hand shows that a second move over the same item does not show it again.
    hint->hide();
    moveTo(0, 5);
    EXPECT_FALSE(hint->isVisible()) << "moving within the same item must not show the hint again";

    moveTo(2);
    EXPECT_TRUE(hint->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&box, &leave);
    EXPECT_FALSE(hint->isVisible());
    // A Leave on the list hides the hint and resets the remembered item to -1, so the same item
    // can be hinted again.
    EXPECT_EQ(box.lastHintedIndex(), -1);
    moveTo(2);
    EXPECT_TRUE(hint->isVisible()) << "after leaving, the same item is hinted again";
}

TEST_F(LongCheckListBox, DisabledOrUnfocusedShowsNothing) {
    box.setEnableHint(false);
    moveTo(0);
    EXPECT_FALSE(hint->isVisible());

    box.setEnableHint(true);
    // With OnlyWhenFocused on and focus cleared, even a long item gets no hint.
    box.setOnlyWhenFocused(true);
    box.clearFocus();
    moveTo(2);
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(LongCheckListBox, ItemsAreCheckable) {
    QListWidgetItem* item = box.item(3);
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    item->setCheckState(Qt::Checked);
    EXPECT_EQ(box.item(3)->checkState(), Qt::Checked);
}
