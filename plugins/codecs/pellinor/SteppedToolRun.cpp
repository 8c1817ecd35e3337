/*
 * Runs a command-line tool through TRedirector and passes its output and error streams, assembled
 * into lines, to the run's piece callback. Between pump turns of at most 1 ms it calls the
 * caller's step, and a true answer stops and kills the child. The outcome records whether the tool
 * started, whether it ended on its own or was cancelled, and its exit code.
 */
#include "SteppedToolRun.h"

#include "TLineAssembler.h"
#include "TRedirector.h"

namespace velmor::pellinor {

using codecs::ERedirector;
using codecs::TLineAssembler;
using codecs::ToolOutcome;
using codecs::ToolStream;
using codecs::TRedirector;

ToolOutcome RunWithSteps(const codecs::ToolRun& run, const std::function<bool()>& step) {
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
    while (!ended) {
        try {
            redirector.CheckSynchronize(1);
        } catch (const ERedirector&) {
            // A pipe that cannot be read: its output is lost, the end still comes.
        }
        if (ended) break;
        if (step()) {
            outcome.Cancelled = true;
            break;
        }
    }
    // After a cancel the child is terminated, and the loop keeps pumping until the redirector is
    // inactive so the assemblers get what was already written.
    if (!ended) {
        redirector.Terminate(0);
        while (redirector.Active()) redirector.CheckSynchronize(1);
    }
    // Flushes a last line that had no line end.
    out.Finish();
    err.Finish();
    outcome.Ended = ended && !outcome.Cancelled;
    // The exit code is -1 whenever the run was cancelled or did not end on its own.
    outcome.ExitCode = outcome.Ended ? redirector.ExitCode() : -1;
    return outcome;
}

} // namespace velmor::pellinor
