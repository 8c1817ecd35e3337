/*
 * Answers machine and process facts through POSIX calls and /proc, with 0, nothing or an empty
 * string standing for an answer that cannot be had.
 */
#include "SystemInfo.h"

#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

namespace velmor::platform {

uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // A negative sysconf answer means the value is unknown.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Both factors are widened before multiplying, so 4194304 pages of 4096 bytes give 17179869184
    // without overflowing a 32-bit long.
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::optional<uint64_t> freeDiskSpace(const std::string& path) {
    struct statvfs fs {};
    if (path.empty() || statvfs(path.c_str(), &fs) != 0) return std::nullopt;
    // f_bavail counts the blocks left to unprivileged users and f_frsize is the size those blocks
    // are counted in.
    return static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
}

std::string executablePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        // readlink writes no terminating zero and silently cuts a name that fills the buffer.
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // Only a result shorter than the buffer is known to be whole; a full buffer may be cut, so
        // it is doubled and read again.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

bool folderWritable(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return access(path.c_str(), W_OK | X_OK) == 0;
}

} // namespace velmor::platform
