/*
 * Tests DispatchProgressCommand, which forwards a plug-in's progress commands to the window
 * registered with SetProgressWindow. RecordingWindow writes each call as a line. SetUp registers
 * it, and TearDown unregisters it so that later tests see no window.
 */
#include "ProgressWindow.h"
#include "VelmorPlugInCommon.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velmor;

namespace {

struct RecordingWindow : ProgressWindow {
    void ShowProgress(int Min, int Max, const QString& Caption) override {
        calls << QString("show %1 %2 %3").arg(Min).arg(Max).arg(Caption);
    }
    void HideProgress() override { calls << "hide"; }
    void ResetProgress() override { calls << "reset"; }
    void SetPosition(int Value) override { calls << QString("position %1").arg(Value); }
    void SetInformation(const QString& Text) override {
        // Throwing here lets a test check that no exception leaves the dispatcher.
        if (Text == "throw") throw std::runtime_error("window gone");
        calls << "text " + Text;
    }
    int32_t GetState() override { return state; }

    QStringList calls;
    // Paused differs from the running state reported without a window, so a GetState answer shows
    // whether it came from this window.
    int32_t state = psPaused;
};

class ProgressDispatch : public ::testing::Test {
protected:
    void SetUp() override { SetProgressWindow(&window); }
    void TearDown() override { SetProgressWindow(nullptr); }
    RecordingWindow window;
};

TEST_F(ProgressDispatch, CommandsReachTheWindowAndOnlyGetStateWritesResult) {
    TProgressDlgShowRecord show{0, 0, VStr("正在处理")};
    int32_t position = 42;
    VStr text("第二步");
    int32_t result = -7;
    // Result starts at -7 to show that no command except GetState writes it. Unknown command 99
    // reaches no window method.
    DispatchProgressCommand(pcShow, &show, -1, &result);
    DispatchProgressCommand(pcSetPosition, &position, 0, &result);
    DispatchProgressCommand(pcSetText, &text, 0, &result);
    DispatchProgressCommand(pcReset, nullptr, 0, &result);
    DispatchProgressCommand(pcHide, nullptr, 0, &result);
    DispatchProgressCommand(99, &position, 0, &result);
    EXPECT_EQ(result, -7);
    EXPECT_EQ(window.calls, QStringList({"show 0 0 正在处理", "position 42", "text 第二步", "reset", "hide"}));
    DispatchProgressCommand(pcGetState, nullptr, 0, &result);
    EXPECT_EQ(result, psPaused);
}

TEST_F(ProgressDispatch, NothingUnwindsIntoThePlugIn) {
    VStr text("throw");
    // A null result or null show data still throws nothing, and the throwing text and the show
    // with null data record nothing.
    EXPECT_NO_THROW(DispatchProgressCommand(pcSetText, &text, 0, nullptr));
    EXPECT_NO_THROW(DispatchProgressCommand(pcShow, nullptr, 0, nullptr));
    EXPECT_NO_THROW(DispatchProgressCommand(pcGetState, nullptr, 0, nullptr));
    EXPECT_TRUE(window.calls.isEmpty());
}

// With no window registered, GetState writes psRunning.
TEST(ProgressDispatchWithoutWindow, StateReadsRunning) {
    int32_t result = -1;
    DispatchProgressCommand(pcShow, nullptr, 0, &result);
    DispatchProgressCommand(pcGetState, nullptr, 0, &result);
    EXPECT_EQ(result, psRunning);
}

} // namespace
