/*
 * Coordinates per-user work folders across running instances through flock on a lock file in each
 * folder, and removes a user's stale files in them. holdWorkFolder must run the clean-up callback
 * while it still holds the exclusive lock, then downgrade to the shared lock it keeps.
 */
#include "WorkFolder.h"

#include "Instance.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace velmor::platform {

namespace {

// flock interrupted by a signal is tried again, so a signal is never taken as a refused lock.
int lockRetry(int fd, int operation) {
    int result = 0;
    do { result = ::flock(fd, operation); } while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

bool holdWorkFolder(const std::string& folder, const std::function<void()>& alone) {
    // The mutex serializes threads; held is keyed by the canonical path, so two spellings of one
    // folder are locked once.
    static std::mutex mutex;
    static std::set<std::string> held; // the descriptors stay open until the process ends
    const std::string canonical = canonicalPath(folder);
    if (canonical.empty()) return false;
    const std::lock_guard<std::mutex> guard(mutex);
    if (held.count(canonical)) return true;
    const std::string lockPath = canonical + "/.velmor-" + std::to_string(::getuid()) + ".lock";
    // O_NOFOLLOW refuses a link planted at the lock name; the fstat below refuses anything that is
    // not this user's regular file.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return false;
    }
    // The non-blocking exclusive lock fails when any other instance holds its shared lock, and
    // then alone is skipped.
    if (lockRetry(fd, LOCK_EX | LOCK_NB) == 0 && alone) alone();
    // Turning the exclusive lock into a shared one, or waiting for another start's clean-up to end.
    if (lockRetry(fd, LOCK_SH) != 0) {
        ::close(fd);
        return false;
    }
    held.insert(canonical);
    return true;
}

// Works relative to the opened folder's descriptor, so each name is checked and removed in that
// same folder.
int removeOwnFiles(const std::string& folder, const std::function<bool(std::string_view name)>& matches) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!matches(entry->d_name)) continue;
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW tests a link itself, so a link is never taken for the file it points
        // at.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace velmor::platform
