/*
 * Turns stat and lstat results into FileStatus values, and any empty path or failed lookup reads
 * as the default Missing status. The same lookups also tell whether two paths share one device and
 * inode, and why a path cannot be read.
 */
#include "FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmor::platform {

namespace {

FileStatus statusOf(const struct stat& st) {
    FileStatus status;
    status.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
                  : S_ISDIR(st.st_mode) ? FileKind::Folder
                  : S_ISLNK(st.st_mode) ? FileKind::Link
                                        : FileKind::Other;
    status.size = static_cast<int64_t>(st.st_size);
    // Keeps the setuid, setgid and sticky bits along with the permission bits; the file type bits
    // are dropped.
    status.mode = st.st_mode & 07777;
    status.owner = st.st_uid;
    return status;
}

} // namespace

FileStatus fileStatus(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 ? statusOf(st) : FileStatus{};
}

FileStatus linkStatus(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 ? statusOf(st) : FileStatus{};
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int readError(const std::string& path) {
    struct stat st {};
    if (path.empty()) return ENOENT;
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return 0;
    int fd;
    // Retries while interrupted; the descriptor only proves the file can be opened for reading and
    // is closed at once.
    do { fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

} // namespace velmor::platform
