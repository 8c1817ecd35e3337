// Progress with pause and cancel against a scripted progress window: what is sent per update, how pauses are waited
// out, and when a cancel stops the caller.
#include "PlugInProgress.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using velmor::sdk::PauseCancel;
using velmor::sdk::PlugInProgress;

namespace {

// The progress callback carries no context: it reaches this one window.
struct ScriptedWindow {
    std::deque<int32_t> states; // answers to pcGetState, then psRunning
    // Each show, text, reset and hide is recorded in order as a line of text, while positions
    // collects the pcSetPosition values separately.
    std::vector<std::string> sent;
    std::vector<int32_t> positions;
    // Counts hsProcessMessages requests; other services are answered 0 and not counted.
    int pumps = 0;
} window;

extern "C" void scriptedProgress(int32_t command, void* data, int32_t, int32_t* result) {
    switch (command) {
    case pcShow: {
        const auto& show = *static_cast<TProgressDlgShowRecord*>(data);
        window.sent.push_back("show " + show.Caption.str() + " " + std::to_string(show.Min) + ".." +
                              std::to_string(show.Max));
        break;
    }
    case pcSetPosition:
        window.positions.push_back(*static_cast<int32_t*>(data));
        break;
    case pcSetText:
        window.sent.push_back("text " + static_cast<VStr*>(data)->str());
        break;
    case pcGetState:
        *result = window.states.empty() ? psRunning : window.states.front();
        // Popping only a non-empty queue lets each case check that all of its scripted states were
        // read.
        if (!window.states.empty()) window.states.pop_front();
        break;
    case pcHide:
        window.sent.push_back("hide");
        break;
    case pcReset:
        window.sent.push_back("reset");
        break;
    default:
        break;
    }
}

extern "C" void countPumps(void*, int32_t service, void**, int32_t*, int32_t* result) {
    *result = 0;
    if (service == hsProcessMessages) ++window.pumps;
}

THostPluginInterfaceRecord withWindow(bool callback = true) {
    // Resets the global window so that every case and test starts from nothing queued and nothing
    // recorded.
    window = ScriptedWindow{};
    THostPluginInterfaceRecord rec{};
    // Without a progress callback, updates can read no state and so never cancel.
    rec.ProgressCallback = callback ? scriptedProgress : nullptr;
    rec.HostCallback = countPumps;
    return rec;
}

TEST(PlugInProgress, PausesAreWaitedOutAndCancelsStopTheCaller) {
    struct Case {
        const char* what;
        std::vector<int32_t> states;
        PauseCancel pauseCancel;
        std::vector<int32_t> positions;
        int cancelledAt; // the update that answered true; 0: none
        // One pump is expected before each state read: in "pause, then resume", update 1 reads
        // paused, paused, resumed and the other three read running once each, 3 + 3 = 6.
        int pumps;
    } cases[] = {
        {"running", {}, PauseCancel::AtOnce, {25, 50, 75, 100}, 0, 4},
        {"cancel at the second update", {psRunning, psCancelled}, PauseCancel::AtOnce, {25, 50}, 2, 2},
        {"pause, then resume", {psPaused, psPaused, psResumed}, PauseCancel::AtOnce, {25, 50, 75, 100}, 0, 6},
        {"pause ended by a cancel, at once", {psPaused, psCancelled}, PauseCancel::AtOnce, {25}, 1, 2},
        {"pause ended by a cancel, at the next update",
         {psPaused, psCancelled, psCancelled},
         PauseCancel::AtNextUpdate,
         {25, 50},
         2,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const THostPluginInterfaceRecord rec = withWindow();
        window.states.assign(c.states.begin(), c.states.end());
        PlugInProgress progress(rec, c.pauseCancel);
        int cancelledAt = 0;
        // Stops at the first update that reports a cancel, so later positions are never sent.
        for (int i = 1; i <= 4 && !cancelledAt; ++i)
            if (progress.ProgressUpdate(int64_t(i), int64_t(4))) cancelledAt = i;
        EXPECT_EQ(window.positions, c.positions);
        EXPECT_EQ(cancelledAt, c.cancelledAt);
        EXPECT_EQ(window.pumps, c.pumps);
        // Every scripted state must have been read, none left over.
        EXPECT_TRUE(window.states.empty());
    }
}

TEST(PlugInProgress, ShowsResetsAndHidesTheWindowOnce) {
    THostPluginInterfaceRecord rec = withWindow();
    {
        PlugInProgress progress(rec);
        progress.ProgressBegin(0, 100, "正在读取文件");
        progress.setText("一半");
        progress.ProgressEnd();
        // The second ProgressEnd must send nothing more.
        progress.ProgressEnd();
    }
    // ProgressEnd sends the max position, 100, and a single hide.
    EXPECT_EQ(window.sent, (std::vector<std::string>{"show 正在读取文件 0..100", "reset", "text 一半", "hide"}));
    EXPECT_EQ(window.positions, std::vector<int32_t>{100});

    rec = withWindow();
    { PlugInProgress(rec).ProgressBegin(0, 0, "正在解码"); }
    EXPECT_EQ(window.sent, (std::vector<std::string>{"show 正在解码 0..0", "reset", "hide"}))
        << "a window still shown is hidden when the progress goes";
}

TEST(PlugInProgress, PercentsRoundHalvesToEvenAndNoWindowNeverCancels) {
    const THostPluginInterfaceRecord rec = withWindow();
    PlugInProgress progress(rec);
    for (auto [done, total] :
         {std::pair<int64_t, int64_t>{1, 8}, {3, 8}, {1, 3}, {2, 3}, {0, 0}, {int64_t(3) << 40, int64_t(4) << 40}})
        EXPECT_FALSE(progress.ProgressUpdate(done, total));
    // 1/8 = 12.5 goes to 12 and 3/8 = 37.5 to 38; 0/0 shows 100; the 2^40-scaled pair still gives
    // 75 without overflow.
    EXPECT_EQ(window.positions, (std::vector<int32_t>{12, 38, 33, 67, 100, 75}));
    // A step over nothing shows what its caller chose (the converter's steps start at 0).
    EXPECT_EQ(velmor::sdk::percentOf(0, 0, 0), 0);
    EXPECT_EQ(velmor::sdk::percentOf(5, -1, 0), 0);

    const THostPluginInterfaceRecord none = withWindow(false);
    // A queued cancel that no callback can read stays unread.
    window.states = {psCancelled};
    PlugInProgress silent(none);
    silent.ProgressBegin(0, 100, "x");
    EXPECT_FALSE(silent.ProgressUpdate(50));
    // Without a window no messages are pumped and nothing is shown.
    EXPECT_EQ(window.pumps, 0);
    EXPECT_TRUE(window.sent.empty());
}

} // namespace
