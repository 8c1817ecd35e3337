/*
 * Routes plug-in progress commands to the single registered window. DispatchProgressCommand checks
 * the pointer set by SetProgressWindow, and dispatch reads each command's Data in the form that
 * command uses.
 */
#include "ProgressWindow.h"

#include "ContractText.h"
#include "VelmorPlugInCommon.h"

namespace velmor {

namespace {

ProgressWindow* registered = nullptr;

void dispatch(ProgressWindow& window, int32_t Command, void* Data, int32_t* Result) {
    switch (Command) {
    case pcShow:
        // pcShow reads Data as a show record and pcSetText as a VStr; either is skipped when Data
        // is null.
        if (const auto* rec = static_cast<const TProgressDlgShowRecord*>(Data))
            window.ShowProgress(rec->Min, rec->Max, textOf(rec->Caption));
        break;
    case pcHide:
        window.HideProgress();
        break;
    case pcReset:
        window.ResetProgress();
        break;
    case pcSetPosition:
        if (Data) window.SetPosition(*static_cast<const int32_t*>(Data));
        break;
    case pcSetText:
        if (Data) window.SetInformation(textOf(*static_cast<const VStr*>(Data)));
        break;
    case pcGetState:
        // Only pcGetState writes Result, and only when Result is not null.
        if (Result) *Result = window.GetState();
        break;
    default:
        break;
    }
}

} // namespace

void SetProgressWindow(ProgressWindow* Window) { registered = Window; }

ProgressWindow* CurrentProgressWindow() { return registered; }

} // namespace velmor

extern "C" void DispatchProgressCommand(int32_t Command, void* Data, int32_t, int32_t* Result) {
    using namespace velmor;
    try {
        if (registered) {
            dispatch(*registered, Command, Data, Result);
        } else if (Command == pcGetState && Result) {
            *Result = psRunning;
        }
    } catch (...) {
        // Nothing may unwind into plug-in code; a failed command is as if it had not been sent.
    }
}
