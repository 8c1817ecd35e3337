/*
 * Tests the progress dialog both directly and through DispatchProgressCommand. Covered: its
 * registration and designed controls; show and hide with modality, top-most flag and wait cursor;
 * the pulse for unknown lengths; pause and resume; how long a cancel lasts; the close box and
 * Escape; minimize; and unregistering on destruction. Each fixture makes a fresh dialog and hides
 * it in TearDown, so no override cursor or modal window leaks into the next test.
 */
#include "TDlgProgress.h"
#include "VelmorPlugInCommon.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

class DlgProgressTest : public ::testing::Test {
protected:
    // Hiding restores the cursor and lifts the modality even when a test fails partway through.
    void TearDown() override { dlg.HideProgress(); }
    QPushButton* button(const char* name) { return dlg.findChild<QPushButton*>(name); }
    QWidget* child(const char* name) { return dlg.findChild<QWidget*>(name); }

    TDlgProgress dlg;
};

TEST_F(DlgProgressTest, IsTheRegisteredWindowWithItsDesignedControls) {
    EXPECT_EQ(DlgProgress, &dlg);
    EXPECT_EQ(CurrentProgressWindow(), &dlg);
    EXPECT_EQ(dlg.windowTitle(), " ");
    EXPECT_EQ(dlg.size(), QSize(344, 83));
    EXPECT_EQ(dlg.findChild<QLabel*>("LBInformation")->text(), "...");
    EXPECT_EQ(button("BtnMinimize")->text(), "最小化");
    EXPECT_EQ(button("BtnPause")->text(), "暂停");
    EXPECT_EQ(button("BtnCancel")->text(), "取消");
    auto* bar = dlg.findChild<QProgressBar*>("JvSpecialProgress");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(dlg.findChild<QTimer*>("Timer1")->interval(), 100);
}

TEST_F(DlgProgressTest, ShowBlocksTheOtherWindowsUntilHidden) {
    QWidget main;
    main.show();
    int32_t state = -1;
    // pcShow with a record of min 10, max 20 and a caption reaches ShowProgress.
    TProgressDlgShowRecord show{10, 20, VStr("正在保存")};
    DispatchProgressCommand(pcShow, &show, 0, nullptr);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &dlg);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(dlg.windowTitle(), "正在保存");
    auto* bar = dlg.findChild<QProgressBar*>("JvSpecialProgress");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(child("Shape1")->isVisible());
    EXPECT_EQ(bar->minimum(), 10);
    EXPECT_EQ(bar->maximum(), 20);

    int32_t position = 15;
    DispatchProgressCommand(pcSetPosition, &position, 0, nullptr);
    EXPECT_EQ(bar->value(), 15);
    // Markup in the text must be shown literally and must leave the window title alone.
    VStr text("<b>第二步</b>");
    DispatchProgressCommand(pcSetText, &text, 0, nullptr);
    EXPECT_EQ(dlg.findChild<QLabel*>("LBInformation")->text(), "<b>第二步</b>");
    EXPECT_EQ(dlg.findChild<QLabel*>("LBInformation")->textFormat(), Qt::PlainText);
    EXPECT_EQ(dlg.windowTitle(), "正在保存"); // the text line only
    DispatchProgressCommand(pcReset, nullptr, 0, nullptr);
    // Reset returns the bar to its minimum, 10, not to 0.
    EXPECT_EQ(bar->value(), 10);

    DispatchProgressCommand(pcHide, nullptr, 0, nullptr);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    DispatchProgressCommand(pcGetState, nullptr, 0, &state);
    // Hiding does not change the state; it is still running from the show.
    EXPECT_EQ(state, psRunning);
}

TEST_F(DlgProgressTest, UnknownLengthPulsesThroughSixteenBlues) {
    dlg.ShowProgress(0, 0, "等待");
    EXPECT_FALSE(dlg.findChild<QProgressBar*>("JvSpecialProgress")->isVisible());
    EXPECT_TRUE(child("Shape1")->isVisible());
    EXPECT_TRUE(dlg.findChild<QTimer*>("Timer1")->isActive());
    // Eighteen ticks: the sixteen shades, then 64 and 112 again, showing that the index wraps
    // modulo 16.
    const int expected[] = {64, 112, 144, 176, 192, 208, 224, 240, 255, 224, 208, 192, 176, 144, 112, 64, 64, 112};
    for (int blue : expected) {
        dlg.Timer1Timer();
        EXPECT_EQ(dlg.PulseColor(), QColor(0, 0, blue));
    }
    // A new task starts the pulse again from the first shade.
    dlg.ShowProgress(5, 5, "等待");
    // After eighteen ticks the index stood at 2; the new show reset it, so this tick gives 64.
    dlg.Timer1Timer();
    EXPECT_EQ(dlg.PulseColor(), QColor(0, 0, 64));
    dlg.ShowProgress(0, 100, "处理");
    EXPECT_FALSE(dlg.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_FALSE(child("Shape1")->isVisible());
}

TEST_F(DlgProgressTest, PauseContinueAndReset) {
    dlg.ShowProgress(0, 100, "处理");
    QPushButton* pause = button("BtnPause");
    // A real mouse click goes through the clicked signal to BtnPauseClick.
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(dlg.GetState(), psPaused);
    EXPECT_EQ(pause->text(), "继续");
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(dlg.GetState(), psResumed);
    EXPECT_EQ(pause->text(), "暂停");
    dlg.ResetProgress();
    // Reset sets the state to running; the button already reads pause again after the second
    // click.
    EXPECT_EQ(dlg.GetState(), psRunning);

    // Hiding while paused puts the button back; the next show starts running.
    QTest::mouseClick(pause, Qt::LeftButton);
    // Hiding while paused must put the button back to pause.
    dlg.HideProgress();
    EXPECT_EQ(pause->text(), "暂停");
    dlg.ShowProgress(0, 100, "处理");
    EXPECT_EQ(dlg.GetState(), psRunning);
}

TEST_F(DlgProgressTest, CancelIsKeptUntilShownAgainOrReset) {
    dlg.ShowProgress(0, 100, "处理");
    QTest::mouseClick(button("BtnCancel"), Qt::LeftButton);
    EXPECT_EQ(dlg.GetState(), psCancelled);
    dlg.HideProgress();
    // The cancel outlives the hide, so the plug-in can still read it; only a new show or a reset
    // clears it.
    EXPECT_EQ(dlg.GetState(), psCancelled);
    dlg.ShowProgress(0, 100, "处理");
    EXPECT_EQ(dlg.GetState(), psRunning);
    QTest::mouseClick(button("BtnCancel"), Qt::LeftButton);
    dlg.ResetProgress();
    EXPECT_EQ(dlg.GetState(), psRunning);
}

TEST_F(DlgProgressTest, CloseBoxAndEscapeCancel) {
    for (bool escape : {false, true}) {
        // Pulse mode, so the timer is running and the test can check that closing stops it.
        dlg.ShowProgress(0, 0, "处理");
        if (escape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
        EXPECT_FALSE(dlg.isVisible()) << escape;
        EXPECT_FALSE(dlg.findChild<QTimer*>("Timer1")->isActive()) << escape;
        EXPECT_EQ(dlg.GetState(), psCancelled) << escape;
    }
}

TEST_F(DlgProgressTest, MinimizeMinimizesEveryVisibleWindow) {
    QWidget main;
    main.show();
    dlg.ShowProgress(0, 100, "处理");
    QTest::mouseClick(button("BtnMinimize"), Qt::LeftButton);
    // Minimize acts on the other visible window too, not only on the dialog.
    EXPECT_TRUE(main.isMinimized());
}

// No fixture here: the dialog is destroyed while still shown, to check that the destructor clears
// the cursor and both registrations.
TEST(DlgProgressLifetime, UnregistersWhenDestroyed) {
    {
        TDlgProgress dlg;
        dlg.ShowProgress(0, 1, "x");
    }
    EXPECT_EQ(DlgProgress, nullptr);
    EXPECT_EQ(CurrentProgressWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
