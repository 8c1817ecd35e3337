/*
 * Sorts a path by its owner, which must be root or the effective user, and by group or other write
 * bits.
 */
#include "PlFileTrust.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

PlTrust plCheckTrust(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return PlTrust::NotFound;
    // stat follows links, so the owner and bits checked are those of the final file.
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return PlTrust::ForeignOwner;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return PlTrust::WritableByOthers;
    return PlTrust::Trusted;
}

} // namespace platform
