#pragma once
// Long work that runs on the user-interface thread (moving a long document's data, writing its undo and clip copies)
// gives the event loop a turn now and then, so that the window repaints and timers run while it works. The program
// opens a UiTurns scope around such a command with the turn to take (one pass of its event loop, user input left
// queued); the loops of the work call UiTurns::Give() after each piece, and a turn is taken once kSpacingMs have gone
// by since the last. Without an open scope Give() does nothing, so the same code runs unchanged in tests, tools and
// plug-ins. User-interface thread only; scopes nest, the innermost turn is taken.

#include <chrono>
#include <functional>

namespace velmor {

class UiTurns {
public:
    static constexpr std::chrono::milliseconds kSpacingMs{25};

    explicit UiTurns(std::function<void()> turn);
    ~UiTurns();
    UiTurns(const UiTurns&) = delete;
    UiTurns& operator=(const UiTurns&) = delete;

    // Takes a turn when one is due.
    static void Give();
    // Whether long work is under way (a scope is open): its data may be half moved.
    static bool Active();
    // Runs one blocking call that cannot give turns itself (growing or cutting back a file waits on the file system's
    // journal when the disk is busy, for most of a second) on a thread of its own while this thread keeps taking its
    // turns, and returns its answer; inline without an open scope. work must touch nothing that a turn may touch.
    static bool Blocking(const std::function<bool()>& work);

private:
    std::function<void()> turn_;
    UiTurns* outer_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace velmor
