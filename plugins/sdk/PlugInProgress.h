#pragma once
// Progress with pause and cancel, as a plug-in reports it per block through the contract's progress callback: the
// host's progress window shows the position, and between blocks the plug-in learns whether the user paused or
// cancelled.
//
// Rules: ProgressBegin shows the window (pcShow, then pcReset, which also clears an earlier cancel). Each
// ProgressUpdate sends the position, runs one turn of the host's message pump and reads the state; while the state
// is psPaused it keeps pumping (with a 1 ms rest) until the user resumes or cancels. It answers true when the user
// has cancelled, so the caller stops. A cancel that ends a pause is reported at once (PauseCancel::AtOnce) or, as
// the processing plug-ins do it, by the next update (PauseCancel::AtNextUpdate; the window keeps the cancel).
// ProgressEnd sends the last position and hides the window; a window still shown when the object goes is hidden.
// show, reset, setPosition and hide are the bare commands for a run that pairs them itself (the effects); the object
// does not hide what show put up. Without a progress callback nothing is shown and no update cancels.

#include "HostLink.h"
#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <string>

namespace velmor::sdk {

enum class PauseCancel { AtOnce, AtNextUpdate };

// done of total as the nearest whole percent (halves to even); whenEmpty when total is not positive.
int32_t percentOf(int64_t done, int64_t total, int32_t whenEmpty = 100);

class PlugInProgress {
public:
    explicit PlugInProgress(const THostPluginInterfaceRecord& rec, PauseCancel pauseCancel = PauseCancel::AtOnce);
    PlugInProgress(TProgressProc progressProc, const HostLink& host, PauseCancel pauseCancel);
    ~PlugInProgress();
    PlugInProgress(const PlugInProgress&) = delete;
    PlugInProgress& operator=(const PlugInProgress&) = delete;

    void ProgressBegin(int32_t min, int32_t max, const std::string& caption);
    void setText(const std::string& text);
    // Position percent; true when the user has cancelled.
    [[nodiscard]] bool ProgressUpdate(int32_t percent);
    // done of total as the nearest percent (halves to even); 100 when total is 0.
    [[nodiscard]] bool ProgressUpdate(int64_t done, int64_t total);
    void ProgressEnd();

    // Range 0 to 100.
    void show(const std::string& caption);
    void reset();
    void setPosition(int32_t percent);
    void hide();

private:
    void command(int32_t command, void* data, int32_t* result = nullptr) const;
    int32_t state() const;

    TProgressProc progressProc_;
    HostLink host_;
    PauseCancel pauseCancel_;
    bool shown_ = false;
    int32_t max_ = 0;
};

} // namespace velmor::sdk
