/*
 * PlFile wraps one descriptor with positional reads and writes that loop until every byte has
 * moved. SafeFileWriter writes a work file under a random name in the target's folder. After open
 * the caller writes through file_, and commit syncs the file and renames it over the target.
 * abandon, which the destructor also calls, removes the work file.
 */
#include "PlFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace platform {

bool PlFile::open(const std::string& path, Mode mode) {
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    // With O_NOFOLLOW a name that is a link makes the open fail instead of truncating the link's
    // target.
    case Mode::CreateTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
    }
    do {
        fd_ = ::open(path.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) {
        struct stat st;
        // A folder opens fine read-only, so it is rejected here after the fact.
        if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) close();
    }
    return fd_ >= 0;
}

void PlFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// A pread of 0 means end of file and yields false, so a short file fails the whole read: with 10
// bytes, readAt(8, buf, 4) gets 2 and then 0.
bool PlFile::readAt(int64_t offset, void* buffer, int64_t length) const {
    auto* p = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::pread(fd_, p, static_cast<size_t>(length), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += n;
        length -= n;
    }
    return length == 0;
}

bool PlFile::writeAt(int64_t offset, const void* buffer, int64_t length) {
    auto* p = static_cast<const char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::pwrite(fd_, p, static_cast<size_t>(length), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += n;
        length -= n;
    }
    return length == 0;
}

// -1 when the descriptor is closed or fstat fails.
int64_t PlFile::size() const {
    struct stat st;
    return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool PlFile::resize(int64_t length) { return fd_ >= 0 && ::ftruncate(fd_, length) == 0; }

bool PlFile::sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

// Follows links; -1 for a missing path or anything but a regular file.
int64_t FileSizeOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

SafeFileWriter::SafeFileWriter(std::string target) : target_(std::move(target)) {}

SafeFileWriter::~SafeFileWriter() { abandon(); }

bool SafeFileWriter::open() {
    const auto slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, slash);
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The work file lies in the target's folder so the rename stays on one file system; only
        // EEXIST leads to another of the 100 tries.
        work_ = folder + "/.velmor-save-" + std::to_string(rd()) + ".part";
        const int fd = ::open(work_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return file_.open(work_, PlFile::Mode::ReadWrite);
        }
        if (errno != EEXIST) break;
    }
    work_.clear();
    return false;
}

bool SafeFileWriter::commit() {
    if (!file_.isOpen() || !file_.sync()) return false;
    struct stat st;
    mode_t mode;
    // Keeps an existing target's permission bits. Otherwise it uses 0666 minus the umask, read by
    // setting it and putting it back; umask 022 gives 0644.
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(file_.fd(), mode);
    file_.close();
    // On failure work_ stays set, so abandon or the destructor still removes the work file.
    if (::rename(work_.c_str(), target_.c_str()) != 0) return false;
    work_.clear();
    return true;
}

// Safe to call more than once; a cleared work_ unlinks nothing.
void SafeFileWriter::abandon() {
    file_.close();
    if (!work_.empty()) ::unlink(work_.c_str());
    work_.clear();
}

} // namespace platform
