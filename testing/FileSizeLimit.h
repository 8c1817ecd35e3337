#pragma once
// A full disk for tests, on any machine: while the object lives, no file of this process may grow beyond a given
// size (RLIMIT_FSIZE). A write that would pass the limit is cut short there, and one that starts at or beyond it
// fails with EFBIG, whatever the file's present size; SIGXFSZ is ignored meanwhile so that the write fails instead
// of ending the process. The limit holds for every thread and every file, the test's own included: keep the scope
// to the calls under test. Only the soft limit moves, so it can always be put back. A limit that cannot be set
// fails the test at the constructor.

#include <sys/resource.h>

#include <csignal>

namespace velmor::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set (a forked child cannot report its test failure to the parent).
    bool active() const { return active_; }

private:
    bool active_ = false;
    rlimit old_{};
    struct sigaction oldAction_ {};
};

} // namespace velmor::test
