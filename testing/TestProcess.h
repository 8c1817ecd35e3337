#pragma once
// Child processes for tests: a program and its arguments as a vector (never a shell), run to its end with the
// test's own environment. A program that is missing, crashes, times out or exits non-zero is a failed run; the
// assertion form names the command and shows what it wrote to standard error.

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor::test {

struct ProcessResult {
    bool started = false;
    bool finished = false; // ended by itself within the time, not by a signal
    int exitCode = -1;
    QByteArray output, errors;

    bool ok() const { return started && finished && exitCode == 0; }
};

// argv[0] is looked up in PATH. Waits at most timeoutMs, then kills the child.
ProcessResult runProcess(const std::vector<std::string>& argv, int timeoutMs = 120000);

// Success when the program exits with 0; otherwise the command line and its error output.
::testing::AssertionResult run(const std::vector<std::string>& argv);

} // namespace velmor::test
