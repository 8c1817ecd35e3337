#include "PlugInProgress.h"

#include "Rounding.h"

#include <chrono>
#include <thread>

namespace velmor::sdk {

PlugInProgress::PlugInProgress(const THostPluginInterfaceRecord& rec, PauseCancel pauseCancel)
    : progressProc_(rec.ProgressCallback), host_(rec), pauseCancel_(pauseCancel) {}

PlugInProgress::~PlugInProgress() {
    if (shown_) command(pcHide, nullptr);
}

void PlugInProgress::command(int32_t command, void* data, int32_t* result) const {
    if (!progressProc_) return;
    int32_t unused = 0;
    progressProc_(command, data, 0, result ? result : &unused);
}

int32_t PlugInProgress::state() const {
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

bool PlugInProgress::ProgressUpdate(int32_t percent) {
    command(pcSetPosition, &percent);
    if (!progressProc_) return false;
    host_.processMessages();
    int32_t now = state();
    if (now != psPaused) return now == psCancelled;
    while (now == psPaused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        host_.processMessages();
        now = state();
    }
    return now == psCancelled && pauseCancel_ == PauseCancel::AtOnce;
}

bool PlugInProgress::ProgressUpdate(int64_t done, int64_t total) {
    return ProgressUpdate(static_cast<int32_t>(total > 0 ? RoundHalfEvenDiv(done * 100, total) : 100));
}

void PlugInProgress::ProgressEnd() {
    if (!shown_) return;
    command(pcSetPosition, &max_);
    command(pcHide, nullptr);
    shown_ = false;
}

} // namespace velmor::sdk
