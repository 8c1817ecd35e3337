#include "CodecCall.h"

#include "CodecLanguage.h"
#include "FileTrust.h"
#include "ProgramPaths.h"
#include "TLineAssembler.h"
#include "TRedirector.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace velmor::codecs {

namespace {

// A turn of a tool run waits this long for output (it returns at once when some comes): the host's pump still runs
// a hundred times a second, and a tool that prints little does not wake a loaded machine a thousand times.
constexpr int kTurnWaitMs = 10;

} // namespace

CodecCall::CodecCall(THostPluginInterfaceRecord& rec)
    : Rec(rec), Host(rec),
      Progress(rec, sdk::PauseCancel::AtNextUpdate), Resource{rec.HostExeName.str(), rec.ParentWindow} {}

std::string CodecCall::ToolPath(std::string_view name) const {
    return ProgramPaths::ofHostProgram(Resource.HostExeName).backendFolder() + "/" + std::string(name);
}

bool CodecCall::ToolsPresent(const std::vector<std::string_view>& names) const {
    for (std::string_view name : names) {
        const std::string path = ToolPath(name);
        std::error_code ec;
        const bool file = std::filesystem::is_regular_file(path, ec);
        if (!file || platform::checkTrust(path) != platform::Trust::Trusted) {
            ShowMissingTool(Resource.ParentWindow, path);
            return false;
        }
    }
    return true;
}

void CodecCall::Pump() const {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Host.processMessages();
}

ToolOutcome CodecCall::Run(const ToolRun& run, const std::function<void()>& onTurn) {
    ToolOutcome outcome;
    TLineAssembler out([&](std::string_view p) { run.OnPiece(ToolStream::Output, p); });
    TLineAssembler err([&](std::string_view p) { run.OnPiece(ToolStream::Error, p); });
    TRedirector redirector;
    redirector.SetInitialPriority(TRedirector::ppNormal);
    redirector.SetDefaultErrorMode(true);
    redirector.TerminateOnDestroy = true;
    redirector.SetCommandLine(run.Program, run.Arguments);
    redirector.OnStdOut = [&](TRedirector&, const char* b, uint32_t n) { out.Add(b, n); };
    redirector.OnStdErr = [&](TRedirector&, const char* b, uint32_t n) { err.Add(b, n); };
    bool ended = false;
    redirector.OnTerminated = [&](TRedirector&) { ended = true; };
    try {
        redirector.Execute();
    } catch (const ERedirector&) { return outcome; }
    outcome.Started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run.TimeLimitMs);
    while (!ended) {
        if (run.Cancel && *run.Cancel) {
            outcome.Cancelled = true;
            break;
        }
        if (run.TimeLimitMs > 0 && std::chrono::steady_clock::now() >= deadline) {
            outcome.TimedOut = true;
            break;
        }
        Host.processMessages();
        if (onTurn) onTurn();
        try {
            redirector.CheckSynchronize(kTurnWaitMs);
        } catch (const ERedirector&) {
            // A pipe that cannot be read: its output is lost, the end still comes.
        }
    }
    if (!ended) {
        redirector.Terminate(0);
        while (redirector.Active()) redirector.CheckSynchronize(1);
    }
    out.Finish();
    err.Finish();
    outcome.Ended = ended && !outcome.Cancelled && !outcome.TimedOut;
    outcome.ExitCode = outcome.Ended ? redirector.ExitCode() : -1;
    return outcome;
}

} // namespace velmor::codecs
