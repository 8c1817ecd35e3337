/*
 * Drives the host's progress window through the progress callback and pumps the host's messages
 * between updates to learn of pause and cancel. ProgressBegin marks the window as shown, so
 * ProgressEnd or the destructor hides it. The bare show and hide leave that mark alone.
 */
#include "PlugInProgress.h"

#include "Rounding.h"

#include <chrono>
#include <thread>

namespace velmor::sdk {

int32_t percentOf(int64_t done, int64_t total, int32_t whenEmpty) {
    // Example: 3 of 8 is 300/8 = 37.5, which rounds to 38; 1 of 8 is 12.5, which rounds to 12.
    return total > 0 ? static_cast<int32_t>(RoundHalfEvenDiv(done * 100, total)) : whenEmpty;
}

PlugInProgress::PlugInProgress(const THostPluginInterfaceRecord& rec, PauseCancel pauseCancel)
    : progressProc_(rec.ProgressCallback), host_(rec), pauseCancel_(pauseCancel) {}

PlugInProgress::PlugInProgress(TProgressProc progressProc, const HostLink& host, PauseCancel pauseCancel)
    : progressProc_(progressProc), host_(host), pauseCancel_(pauseCancel) {}

PlugInProgress::~PlugInProgress() {
    if (shown_) command(pcHide, nullptr);
}

void PlugInProgress::command(int32_t command, void* data, int32_t* result) const {
    if (!progressProc_) return;
    int32_t unused = 0;
    // Every command goes with size 0; a nil result pointer is replaced by a local so the callback
    // can always write one.
    progressProc_(command, data, 0, result ? result : &unused);
}

int32_t PlugInProgress::state() const {
    // Starts at psRunning, so a callback that writes nothing reads as running.
    int32_t state = psRunning;
    command(pcGetState, nullptr, &state);
    return state;
}

void PlugInProgress::ProgressBegin(int32_t min, int32_t max, const std::string& caption) {
    TProgressDlgShowRecord show{};
    show.Min = min;
    show.Max = max;
    show.Caption = caption;
    command(pcShow, &show);
    command(pcReset, nullptr);
    shown_ = true;
    max_ = max;
}

void PlugInProgress::setText(const std::string& text) {
    VStr value(text);
    command(pcSetText, &value);
}

void PlugInProgress::show(const std::string& caption) {
    TProgressDlgShowRecord show{};
    show.Min = 0;
    show.Max = 100;
    show.Caption = caption;
    command(pcShow, &show);
}

void PlugInProgress::reset() { command(pcReset, nullptr); }

void PlugInProgress::setPosition(int32_t percent) { command(pcSetPosition, &percent); }

void PlugInProgress::hide() { command(pcHide, nullptr); }

bool PlugInProgress::ProgressUpdate(int32_t percent) {
    setPosition(percent);
    // Without a callback the position went nowhere, and the update never pumps or cancels.
    if (!progressProc_) return false;
    host_.processMessages();
    int32_t now = state();
    if (now != psPaused) return now == psCancelled;
    while (now == psPaused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host_.processMessages();
        now = state();
    }
    // A cancel that ended the pause is reported here only for AtOnce; AtNextUpdate leaves it for
    // the next state read.
    return now == psCancelled && pauseCancel_ == PauseCancel::AtOnce;
}

bool PlugInProgress::ProgressUpdate(int64_t done, int64_t total) { return ProgressUpdate(percentOf(done, total)); }

void PlugInProgress::ProgressEnd() {
    if (!shown_) return;
    // Sends the range's maximum so the bar ends full; clearing shown_ keeps the destructor from
    // hiding the window a second time.
    command(pcSetPosition, &max_);
    command(pcHide, nullptr);
    shown_ = false;
}

} // namespace velmor::sdk
