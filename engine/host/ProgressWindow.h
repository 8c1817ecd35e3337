#pragma once
// The one progress window that the host and every plug-in share, as the engine sees it: the window itself is a
// widget of the program, registered here once it exists. Plug-ins reach it only through DispatchProgressCommand,
// the ProgressCallback of every interface record.

#include <QString>

#include <cstdint>

namespace velmor {

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Min = Max: a task of unknown length.
    virtual void ShowProgress(int Min, int Max, const QString& Caption) = 0;
    virtual void HideProgress() = 0;
    virtual void ResetProgress() = 0;
    virtual void SetPosition(int Value) = 0;
    virtual void SetInformation(const QString& Text) = 0;
    // psRunning, psPaused, psResumed or psCancelled; pumps pending events first.
    virtual int32_t GetState() = 0;
};

// The registered window, or nullptr; commands sent without one are ignored and the state reads psRunning.
void SetProgressWindow(ProgressWindow* Window);
ProgressWindow* CurrentProgressWindow();

} // namespace velmor

// The progress callback: pcShow, pcHide, pcReset, pcSetPosition, pcSetText, pcGetState. Size is not read, only
// pcGetState writes Result, unknown commands do nothing. Never throws into the plug-in.
extern "C" void DispatchProgressCommand(int32_t Command, void* Data, int32_t Size, int32_t* Result);
