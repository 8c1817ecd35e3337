#pragma once
// One child process with its standard output and error on pipes, for the codec tools: a program path and an argument
// vector, never a shell. The child gets an empty standard input (end of file at its first read), exactly the
// descriptors 0, 1 and 2, the caller's environment with the given variables set over it, and optionally a lower
// scheduling priority. Nothing here blocks for long: output is read as it comes, the end is noticed by polling, and
// a child that was started is always reaped (by waitForEnd, kill or the destructor).
//
// Failures: start() answers false with errno's number in error (pipe, fork, or the exec in the child, reported
// through a close-on-exec pipe, so a missing program fails at start and not later). Reads answer -1 with errno.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::platform {

struct ProcessSpec {
    std::string program;                  // absolute path; never looked up in PATH
    std::vector<std::string> arguments;   // argv[1..]
    std::vector<std::string> environment; // "NAME=value", set over the caller's environment
    std::string workingFolder;            // empty: the caller's
    int niceness = 0;                     // added to the child's scheduling niceness (0 keeps the caller's)
};

enum class ProcessStream { Output, Error };

class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool start(const ProcessSpec& spec, int& error);
    // True from a successful start until the child has been reaped.
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Bytes waiting in a pipe without reading them (0 when none or the pipe is closed).
    int64_t available(ProcessStream stream) const;
    // Reads up to size bytes that are waiting: the count, 0 when none wait, -1 on an error.
    int64_t read(ProcessStream stream, void* buffer, int64_t size);
    // Waits up to timeoutMs for output on either pipe; true when some is waiting.
    bool waitForOutput(int timeoutMs) const;

    // Reaps the child when it has ended, without waiting: true once it has (then running() is false).
    bool reapIfEnded();
    // The exit code of a child that ended by itself; -1 after a signal or while it runs.
    int exitCode() const { return exitCode_; }
    // SIGKILL to the child and reaps it; the pipes stay open so that what it wrote can still be read.
    void kill();
    // Closes both pipes (after the last read).
    void closePipes();

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    int exitCode_ = -1;
};

} // namespace velmor::platform
