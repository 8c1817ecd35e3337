/*
 * Opens files for writing without following a final link: one call creates a new file exclusively,
 * the other reopens an existing regular file.
 */
#include "NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmor::platform {

namespace {

int openRetry(const std::string& path, int flags, unsigned mode) {
    int fd;
    do { fd = ::open(path.c_str(), flags, mode); } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

CreateResult createNewFile(const std::string& path, File& file, unsigned mode) {
    file.close();
    // An embedded NUL would cut the name short at c_str, so such a path is refused outright.
    if (path.empty() || path.find('\0') != std::string::npos) return CreateResult::Failed;
    const int fd = openRetry(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (fd < 0) return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    file.adopt(fd);
    return CreateResult::Created;
}

bool openOwnFile(const std::string& path, File& file) {
    file.close();
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    const int fd = openRetry(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st {};
    // The type check runs on the open descriptor, so a folder, device or pipe is closed again and
    // never adopted.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    file.adopt(fd);
    return true;
}

} // namespace velmor::platform
