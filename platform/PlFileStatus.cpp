/*
 * Reports a path's kind, size, permission bits and owner, following links or not, and whether two
 * paths name the same file.
 */
#include "PlFileStatus.h"

#include <sys/stat.h>

namespace platform {

namespace {

// Only lstat can yield Link, since stat has already followed the link.
PlFileStatus statusOf(const struct stat& st) {
    PlFileStatus status;
    status.kind = S_ISREG(st.st_mode)   ? PlFileKind::Regular
                  : S_ISDIR(st.st_mode) ? PlFileKind::Folder
                  : S_ISLNK(st.st_mode) ? PlFileKind::Link
                                        : PlFileKind::Other;
    status.size = static_cast<int64_t>(st.st_size);
    status.mode = st.st_mode & 07777;
    status.owner = st.st_uid;
    return status;
}

} // namespace

// A failed stat or an empty path gives a default-constructed status.
PlFileStatus plFileStatus(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 ? statusOf(st) : PlFileStatus{};
}

PlFileStatus plLinkStatus(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 ? statusOf(st) : PlFileStatus{};
}

// Compares device and inode after following links, so two names of one file match; false when
// either path is missing.
bool plSameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace platform
