#pragma once
// One open or save of a codec plug-in as the frame serves it: the host link and progress of the call, the host
// resource, the outside tools in the host's BACKEND folder and the runs of those tools with the pump step between.
//
// Rules:
// - Tools are only ever taken from <host program folder>/BACKEND, as absolute paths, and only when they are trusted
//   as plug-ins are (nobody but root or the user may write them). A missing or untrusted tool is named in a box
//   ("找不到编解码工具" ...) and the call ends with 1.
// - A tool run pumps (1 ms rest, the host's message pump, the redirector's deliveries) until the child has ended
//   and its end has been delivered, until the caller's cancel flag is set, or until the time limit passes; a child
//   still running then is killed. Output goes through one line assembler per stream, so that standard output and
//   standard error never mix inside a piece. Nothing here throws except std::bad_alloc; a tool that cannot be
//   started is reported as not started.
// - Progress follows the codec frame: ProgressUpdate answers 8 on a cancel, and a cancel pressed during a pause
//   counts at the next update.

#include "CodecTypes.h"
#include "HostLink.h"
#include "PlugInProgress.h"
#include "VelmorPlugInCommon.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace velmor::codecs {

enum class ToolStream { Output, Error };

struct ToolRun {
    std::string Program;
    std::vector<std::string> Arguments;
    std::function<void(ToolStream Stream, std::string_view Piece)> OnPiece;
    int TimeLimitMs = 0;          // 0: none
    const bool* Cancel = nullptr; // set by the caller's piece handler to stop the run
};

struct ToolOutcome {
    bool Started = false;
    bool Ended = false; // ended by itself (not killed)
    int ExitCode = -1;
    bool Cancelled = false; // stopped by the cancel flag
    bool TimedOut = false;
    bool ok() const { return Started && Ended && ExitCode == 0 && !Cancelled && !TimedOut; }
};

class CodecCall {
public:
    explicit CodecCall(THostPluginInterfaceRecord& rec);

    THostPluginInterfaceRecord& Rec;
    sdk::HostLink Host;
    sdk::PlugInProgress Progress;
    THostResource Resource;

    // The host's main window, which owns the plug-in's dialogs.
    QWidget* DialogParent() const { return static_cast<QWidget*>(Resource.ParentWindow); }
    // The absolute path of a tool in BACKEND beside the host program.
    std::string ToolPath(std::string_view name) const;
    // True when every tool is there and trusted; otherwise the box naming the first that is not.
    bool ToolsPresent(const std::vector<std::string_view>& names) const;

    // 0, or 8 when the user cancelled.
    int32_t ProgressUpdate(int32_t percent) { return Progress.ProgressUpdate(percent) ? prOpenCancelled : 0; }

    // onTurn runs on every turn of the wait loop (progress a tool does not print).
    ToolOutcome Run(const ToolRun& run, const std::function<void()>& onTurn = {});
    // One pump step without a child: 1 ms rest and the host's message pump.
    void Pump() const;
};

} // namespace velmor::codecs
