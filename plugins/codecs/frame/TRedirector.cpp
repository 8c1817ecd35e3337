/*
 * Starts the child through platform::Process, polls its two pipes from the caller's loop and
 * reports the end only after a final drain; FActive and FStopped decide which steps still run.
 */
#include "TRedirector.h"

#include <cctype>
#include <cerrno>
#include <strings.h>
#include <vector>

namespace velmor::codecs {

namespace {

bool blank(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

std::string withCode(const char* message, int code) { return std::string(message) + std::to_string(code); }

// Niceness for the priority classes; raising above normal needs rights a user lacks, so high and real time stay at
// the caller's level.
int nicenessOf(uint8_t priority) { return priority == TRedirector::ppIdle ? 19 : 0; }

} // namespace

// OnTerminated is cleared first, so no end event is delivered during destruction.
TRedirector::~TRedirector() {
    OnTerminated = nullptr;
    FProcess.kill();
    FProcess.closePipes();
}

void TRedirector::SetCommandLine(const std::string& Program, const std::vector<std::string>& Arguments) {
    std::string text = Program;
    for (const std::string& a : Arguments) text += " " + a;
    // While active, the same command line (compared without regard to case) is accepted as a
    // no-op; any other one throws.
    if (FActive && strcasecmp(text.c_str(), CommandLine().c_str()) != 0)
        throw ERedirector("Cannot change Commandline while process is active");
    if (FActive) return;
    FProgram = Program;
    FArguments = Arguments;
}

std::string TRedirector::CommandLine() const {
    std::string text = FProgram;
    for (const std::string& a : FArguments) text += " " + a;
    return text;
}

void TRedirector::SetDefaultErrorMode(bool Value) {
    if (FActive && Value != FDefaultErrorMode)
        throw ERedirector("Cannot change DefaultErrorMode while process is active");
    FDefaultErrorMode = Value;
}

void TRedirector::SetInitialPriority(uint8_t Value) {
    // Spelled as the callers have always seen it.
    if (FActive) throw ERedirector("Cannot change InititalPriority while process is active");
    // Values above ppRealTime are ignored without an error.
    if (Value <= ppRealTime) FInitialPriority = Value;
}

void TRedirector::Execute() {
    if (FActive) throw ERedirector("Process is already active");
    if (blank(FProgram)) throw ERedirector("No commandline to run");
    platform::ProcessSpec spec;
    spec.program = FProgram;
    spec.arguments = FArguments;
    spec.environment = Environment;
    // Appended after the caller's entries, so it comes last in the child's environment.
    spec.environment.push_back("LC_ALL=C.UTF-8");
    spec.workingFolder = blank(CurrentDirectory) ? std::string() : CurrentDirectory;
    spec.niceness = nicenessOf(FInitialPriority);
    int error = 0;
    if (!FProcess.start(spec, error)) throw ERedirector(withCode("Error creating process : ", error));
    FActive = true;
    FStopped = false;
    // Stays -1 until ProcessTerminated reads the child's code.
    FExitCode = -1;
}

void TRedirector::Terminate(int /*ExitCode*/) {
    if (!FActive) throw ERedirector("Cannot Terminate an inactive process");
    // A killed child has no exit code of its own; the end is delivered by the next CheckSynchronize.
    FProcess.kill();
}

bool TRedirector::ReadPipe(platform::ProcessStream Stream) {
    const int64_t FBytesAvailable = FProcess.available(Stream);
    if (FBytesAvailable <= 0) return false;
    // Reads exactly what is available and returns true only when bytes reached the callback, so
    // callers can loop until both pipes are empty.
    std::vector<char> buffer(static_cast<size_t>(FBytesAvailable));
    const int64_t n = FProcess.read(Stream, buffer.data(), FBytesAvailable);
    const bool out = Stream == platform::ProcessStream::Output;
    if (n < 0) {
        // Set before throwing, so later turns skip reading and only deliver the end.
        FStopped = true;
        throw ERedirector(withCode(out ? "Error reading STDOUT pipe : " : "Error reading STDERR pipe : ", errno));
    }
    if (n == 0) return false;
    const TOutputEvent& event = out ? OnStdOut : OnStdErr;
    if (event) event(*this, buffer.data(), static_cast<uint32_t>(n));
    return true;
}

void TRedirector::CheckSynchronize(int WaitMs) {
    if (!FActive) return;
    if (WaitMs > 0 && !FStopped) FProcess.waitForOutput(WaitMs);
    auto poll = [this] {
        if (FStopped) return false;
        const bool out = ReadPipe(platform::ProcessStream::Output);
        const bool err = ReadPipe(platform::ProcessStream::Error);
        return out || err;
    };
    // Any data read this turn ends the turn; the end is checked only once a turn finds both pipes
    // empty.
    if (poll()) return;
    if (!FProcess.reapIfEnded()) return;
    // Drains what the child wrote between the last read and its end before reporting the end.
    while (poll()) {}
    ProcessTerminated();
}

void TRedirector::ProcessTerminated() {
    FStopped = true;
    FProcess.closePipes();
    FExitCode = FProcess.exitCode();
    // Inside OnTerminated, Active() is already false and ExitCode() holds the new code.
    FActive = false;
    if (OnTerminated) OnTerminated(*this);
}

} // namespace velmor::codecs
