/*
 * Checks the owner before the write bits, so a foreign file reports ForeignOwner even when others
 * may also write it.
 */
#include "FileTrust.h"

#include <sys/stat.h>
#include <unistd.h>

namespace velmor::platform {

Trust checkTrust(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Trust::NotFound;
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return Trust::ForeignOwner;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return Trust::WritableByOthers;
    return Trust::Trusted;
}

} // namespace velmor::platform
