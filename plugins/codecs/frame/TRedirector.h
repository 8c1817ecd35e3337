#pragma once
// TRedirector runs one outside console program (a codec tool) as a child process and hands what it writes to
// standard output and standard error, chunk by chunk, to callbacks, and then reports its end. The child is a program
// path and an argument vector, never a shell command; it runs with LC_ALL=C.UTF-8 (stable texts), an empty standard
// input and no descriptor of ours beyond 0-2.
//
// Rules: nothing is delivered behind the caller's back. The caller's wait loop calls CheckSynchronize(), which plays
// the part of the reader thread's synchronised calls: it reads what waits in the pipes (standard output first) and
// calls OnStdOut / OnStdErr; once the child has ended and the pipes are drained it closes everything, makes Active
// false and calls OnTerminated. So output written just before the end always arrives before the end.
// Setters that would change a running child raise ERedirector with the texts the callers know ("Cannot change
// Commandline while process is active", ...); so do Execute on a running child or a blank program and Terminate when
// idle. Start failures raise "Error creating process : " with the error number and leave the object idle.
// A child never outlives its redirector: destroying one whose child runs kills and reaps the child (with
// TerminateOnDestroy set, OnTerminated is not called; without it neither, there is nobody left to call).

#include "Process.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmor::codecs {

class ERedirector : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRedirector {
public:
    using TOutputEvent = std::function<void(TRedirector& Redirector, const char* Buffer, uint32_t Count)>;
    using TTerminatedEvent = std::function<void(TRedirector& Redirector)>;

    enum Priority : uint8_t { ppDefault = 0, ppIdle = 1, ppNormal = 2, ppHigh = 3, ppRealTime = 4 };

    TRedirector() = default;
    ~TRedirector();
    TRedirector(const TRedirector&) = delete;
    TRedirector& operator=(const TRedirector&) = delete;

    // The program (absolute path) and its arguments. CommandLine() is their display text, words joined by blanks.
    void SetCommandLine(const std::string& Program, const std::vector<std::string>& Arguments);
    std::string CommandLine() const;

    bool DefaultErrorMode() const { return FDefaultErrorMode; }
    void SetDefaultErrorMode(bool Value);
    uint8_t InitialPriority() const { return FInitialPriority; }
    void SetInitialPriority(uint8_t Value);
    bool TerminateOnDestroy = false;
    std::string CurrentDirectory;         // empty: the caller's
    std::vector<std::string> Environment; // "NAME=value" set over the caller's, before LC_ALL=C.UTF-8
    uint16_t ShowWindow = 0;              // kept for the callers; a console tool has no window on Linux

    TOutputEvent OnStdOut, OnStdErr;
    TTerminatedEvent OnTerminated;

    bool Active() const { return FActive; }
    void Execute();
    void Terminate(int ExitCode);
    // The exit code of the last child that ended by itself, -1 after a signal, a Terminate or before any end.
    int ExitCode() const { return FExitCode; }

    // One turn of the wait loop: waits up to WaitMs for output, delivers what has come and, when the child has
    // ended and nothing more waits, the end.
    void CheckSynchronize(int WaitMs = 0);

private:
    bool ReadPipe(platform::ProcessStream Stream);
    void ProcessTerminated();

    platform::Process FProcess;
    std::string FProgram;
    std::vector<std::string> FArguments;
    bool FDefaultErrorMode = false;
    uint8_t FInitialPriority = ppDefault;
    bool FActive = false;
    bool FStopped = false; // a pipe read failed: only the end is still delivered
    int FExitCode = -1;
};

} // namespace velmor::codecs
