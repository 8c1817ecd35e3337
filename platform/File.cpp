/*
 * Implements File, the sole owner of one descriptor. Its readAt and writeAt use pread and pwrite
 * at explicit offsets, so no shared file position is touched, and both loop through transferAll
 * until the whole length has moved. open closes any earlier descriptor first and refuses
 * directories. FileSizeOf and RemoveFile work on paths alone.
 */
#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmor::platform {

bool File::open(const std::string& path, Mode mode) {
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    // open is retried while a signal interrupts it.
    do { fd_ = ::open(path.c_str(), flags, 0666); } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) {
        struct stat st;
        // Opening a directory read-only succeeds, so fstat rejects it here; a failed fstat also
        // closes, leaving isOpen false.
        if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) close();
    }
    return fd_ >= 0;
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

// Repeats a partial pread/pwrite until every byte has moved; an early end of file or an error is a failure.
template <typename Byte, typename Transfer>
bool transferAll(Byte* p, int64_t offset, int64_t length, Transfer transfer) {
    // A length of 0 succeeds at once. For example, if a 100-byte read returns 60, p and offset
    // advance by 60 and the next call asks for 40.
    while (length > 0) {
        const ssize_t n = transfer(p, static_cast<size_t>(length), offset);
        if (n < 0 && errno == EINTR) continue;
        // pread returns 0 at end of file, so a short file fails rather than leaving part of the
        // buffer unfilled.
        if (n <= 0) return false;
        p += n;
        offset += n;
        length -= n;
    }
    return true;
}

} // namespace

bool File::readAt(int64_t offset, void* buffer, int64_t length) const {
    return transferAll(static_cast<char*>(buffer), offset, length,
                       [this](char* p, size_t n, int64_t at) { return ::pread(fd_, p, n, at); });
}

bool File::writeAt(int64_t offset, const void* buffer, int64_t length) {
    return transferAll(static_cast<const char*>(buffer), offset, length,
                       [this](const char* p, size_t n, int64_t at) { return ::pwrite(fd_, p, n, at); });
}

int64_t File::size() const {
    struct stat st;
    // On a closed File, fstat fails and the result is -1.
    return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool File::resize(int64_t length) { return fd_ >= 0 && ::ftruncate(fd_, length) == 0; }

bool File::sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

int64_t FileSizeOf(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file reports that file's size, while folders and
    // other types give -1.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

// An empty path is refused before unlink is called.
bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

} // namespace velmor::platform
