#pragma once
// For a test's helper server (X, sound), in the child right after the fork: it gets SIGTERM when the test process
// ends, also by a crash or a kill, and ends at once when that has happened already. Otherwise it would run on for good.

#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>

namespace velmor::test {

inline void endWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
}

} // namespace velmor::test
