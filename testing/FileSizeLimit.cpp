/*
 * Lowers the soft file-size limit for the object's lifetime, with SIGXFSZ ignored, and restores
 * both afterwards.
 */
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace velmor::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &oldAction_);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!active_) ADD_FAILURE() << "cannot limit the file size: " << strerror(errno);
}

FileSizeLimit::~FileSizeLimit() {
    // The old limit is restored before the old signal action returns.
    setrlimit(RLIMIT_FSIZE, &old_);
    sigaction(SIGXFSZ, &oldAction_, nullptr);
}

} // namespace velmor::test
