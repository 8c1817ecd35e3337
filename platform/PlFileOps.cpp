#include "PlFileOps.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace platform {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const noexcept { return fd_; }
    // Closes now and reports the result of close (a late write error of NFS and the like shows up here).
    bool close() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

int openRetry(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do { fd = ::open(path, flags, mode); } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six random letters for our own work-file names (not the temporary names of documents and undo files, which have their
// own generator).
std::string randomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string s(6, 'x');
    for (char& c : s) c = kLetters[pick(generator)];
    return s;
}

// Creates a new work file "<folder>/.<name>.<six letters>" for writing, mode 0600; fills tempPath.
int createWorkFile(const std::string& folder, const std::string& name, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (folder == "/" ? std::string() : folder) + "/." + name + "." + randomSuffix();
        const int fd = openRetry(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The process's umask, read without changing it (Linux 4.7+ reports it in /proc/self/status); 022 otherwise.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            const std::string digits = line.substr(6);
            char* end = nullptr;
            const unsigned long v = std::strtoul(digits.c_str(), &end, 8);
            if (end != digits.c_str()) return static_cast<mode_t>(v & 0777);
        }
    }
    return 022;
}

void fsyncFolder(const std::string& folder) {
    Fd dir(openRetry(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get()); // some file systems refuse: the rename has happened all the same
}

std::string describe(const char* what, int code) { return std::string(what) + ": " + std::strerror(code); }

// mkdir -p with mode 0700 for every folder it creates.
bool makeFolders0700(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        const auto next = path.find('/', pos);
        const auto end = next == std::string::npos ? path.size() : next;
        partial = path.substr(0, end);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

PlCreateResult plCreateFileExclusive(const std::string& path, unsigned mode) {
    if (path.empty() || path.find('\0') != std::string::npos) return PlCreateResult::Failed;
    const int fd = openRetry(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (fd < 0) return errno == EEXIST ? PlCreateResult::Exists : PlCreateResult::Failed;
    ::close(fd);
    return PlCreateResult::Created;
}

PlReadResult plReadFile(const std::string& path, std::string& text, uint64_t maxBytes) {
    text.clear();
    Fd fd(openRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return (errno == ENOENT || errno == ENOTDIR) ? PlReadResult::Missing : PlReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return PlReadResult::Failed;
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return PlReadResult::Failed;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            text.clear();
            return PlReadResult::Failed;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > maxBytes) { // grew while we read
            text.clear();
            return PlReadResult::Failed;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return PlReadResult::Ok;
}

bool SafeFileWriter::open(std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    abandon();
    if (path_.empty() || path_.find('\0') != std::string::npos) return fail("invalid file name");

    // Write beside the real file when the name is a link to it, so the link survives.
    target_ = path_;
    struct stat linkSt {};
    if (::lstat(path_.c_str(), &linkSt) == 0 && S_ISLNK(linkSt.st_mode)) {
        std::error_code ec;
        const auto real = std::filesystem::canonical(path_, ec);
        if (!ec) target_ = real.string();
    }
    const std::string name = nameOf(target_);
    if (name.empty()) return fail("invalid file name");

    struct stat old {};
    const bool hadOld = ::stat(target_.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) return fail("not a regular file");
    mode_ = hadOld ? (old.st_mode & 07777) : (0666 & ~currentUmask());

    const int fd = createWorkFile(folderOf(target_), name, work_);
    if (fd < 0) {
        work_.clear();
        return fail(describe("cannot create a file in the folder", errno));
    }
    file_.adopt(fd);
    return true;
}

bool SafeFileWriter::commit(std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        abandon();
        return false;
    };
    if (!file_.isOpen()) return fail("nothing to commit");
    if (::fchmod(file_.fd(), mode_) != 0) return fail(describe("cannot set permissions", errno));
    if (!file_.sync()) return fail(describe("fsync failed", errno));
    if (::close(file_.release()) != 0) return fail(describe("close failed", errno));
    if (::rename(work_.c_str(), target_.c_str()) != 0) return fail(describe("rename failed", errno));
    work_.clear();
    fsyncFolder(folderOf(target_));
    return true;
}

void SafeFileWriter::abandon() {
    file_.close();
    if (!work_.empty()) ::unlink(work_.c_str());
    work_.clear();
}

bool plWriteFileAtomic(const std::string& path, std::string_view data, std::string* error) {
    SafeFileWriter writer(path);
    if (!writer.open(error)) return false;
    if (!writer.file().writeAt(0, data.data(), static_cast<int64_t>(data.size()))) {
        if (error) *error = describe("write failed", errno);
        return false;
    }
    return writer.commit(error);
}

std::string plDefaultTempFolder() {
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
        cache = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
            home = h;
        } else {
            std::vector<char> buffer(16384);
            struct passwd pw {};
            struct passwd* found = nullptr;
            if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
                found->pw_dir[0] == '/')
                home = found->pw_dir;
        }
        if (home.empty()) return {};
        cache = home + "/.cache";
    }
    while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
    const std::string folder = (cache == "/" ? std::string() : cache) + "/velmor/tmp";
    if (!makeFolders0700(folder)) return {};

    // Accept only a real folder of our own, and make it private.
    Fd dir(openRetry(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0) return {};
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    if ((st.st_mode & 07777) != 0700 && ::fchmod(dir.get(), 0700) != 0) return {};
    return folder;
}

bool plMoveRegularFile(const std::string& sourceFolder, const std::string& destFolder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    auto join = [](const std::string& folder, const std::string& n) {
        return folder.empty() || folder.back() == '/' ? folder + n : folder + "/" + n;
    };
    const std::string source = join(sourceFolder, name);
    const std::string dest = join(destFolder, name);

    Fd in(openRetry(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.get() < 0) return false;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    // Source and destination are the same file (the same folder under two names): it is already in place.
    struct stat destSt {};
    if (::stat(dest.c_str(), &destSt) == 0 && destSt.st_dev == st.st_dev && destSt.st_ino == st.st_ino) return true;

    std::string tempPath;
    Fd out(createWorkFile(destFolder.empty() ? "." : folderOf(dest), name, tempPath));
    if (out.get() < 0) return false;
    auto abandon = [&]() {
        out.close();
        ::unlink(tempPath.c_str());
        return false;
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon();
        }
        if (n == 0) break;
        if (!writeAll(out.get(), buffer.data(), static_cast<size_t>(n))) return abandon();
    }
    if (::fchmod(out.get(), st.st_mode & 0777) != 0 || ::fsync(out.get()) != 0) return abandon();
    if (!out.close()) {
        ::unlink(tempPath.c_str());
        return false;
    }
    if (::rename(tempPath.c_str(), dest.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    fsyncFolder(folderOf(dest));
    in.close();
    ::unlink(source.c_str()); // as the original: a source that cannot be deleted stays, the move still counts
    return true;
}

bool plSetFileSize(const std::string& path, int64_t newSize) {
    if (newSize < 0 || path.empty()) return false;
    Fd fd(openRetry(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const off_t oldSize = st.st_size;
    if (newSize <= oldSize) {
        if (::ftruncate(fd.get(), static_cast<off_t>(newSize)) != 0) return false;
        return fd.close();
    }
    const int rc = ::posix_fallocate(fd.get(), oldSize, static_cast<off_t>(newSize) - oldSize);
    if (rc == EOPNOTSUPP || rc == EINVAL) {
        if (::ftruncate(fd.get(), static_cast<off_t>(newSize)) != 0) return false;
    } else if (rc != 0) {
        if (::ftruncate(fd.get(), oldSize) != 0) { /* leave it; the caller sees the failure */
        }
        return false;
    }
    return fd.close();
}

namespace {

// The kernel's refusals that mean "not between these two files" rather than a failed copy: another file system, a
// file type or file system without the call, or a kernel without it.
bool kernelDeclines(int error) { return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

enum class KernelCopy { Done, Declined, Failed };

// A copied range, advanced as the bytes land; what is left after Declined goes through the buffer.
struct CopyRange {
    int64_t from, to, length;
    void advance(int64_t n) {
        from += n;
        to += n;
        length -= n;
    }
};

KernelCopy copyByFileRange(int in, int out, CopyRange& r) {
    constexpr int64_t kMaxPiece = int64_t(1) << 30;
    while (r.length > 0) {
        loff_t from = r.from, to = r.to;
        const ssize_t n = ::copy_file_range(in, &from, out, &to, static_cast<size_t>(std::min(r.length, kMaxPiece)), 0);
        if (n > 0) {
            r.advance(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // 0 is also what some kernels answer for files whose size they do not know (/proc): the buffer decides.
            return n == 0 || kernelDeclines(errno) ? KernelCopy::Declined : KernelCopy::Failed;
        }
    }
    return KernelCopy::Done;
}

// Between offsets at different places within a page, copy_file_range comes down to splicing through a pipe of
// 64 KiB; a pipe of 1 MiB (the most an unprivileged process may ask for) moves the same bytes in a fraction of the
// rounds, still without them leaving the kernel.
KernelCopy copyBySplice(int in, int out, CopyRange& r) {
    constexpr int64_t kPipeBytes = int64_t(1) << 20;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return KernelCopy::Declined;
    Fd readEnd(ends[0]), writeEnd(ends[1]);
    ::fcntl(writeEnd.get(), F_SETPIPE_SZ, int(kPipeBytes)); // refused: a smaller pipe only takes more rounds
    while (r.length > 0) {
        loff_t from = r.from;
        const ssize_t n = ::splice(in, &from, writeEnd.get(), nullptr, size_t(std::min(r.length, kPipeBytes)), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 || kernelDeclines(errno) ? KernelCopy::Declined : KernelCopy::Failed;
        for (ssize_t left = n; left > 0;) {
            loff_t to = r.to;
            const ssize_t m = ::splice(readEnd.get(), nullptr, out, &to, size_t(left), 0);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) return m < 0 && kernelDeclines(errno) ? KernelCopy::Declined : KernelCopy::Failed;
            r.advance(m);
            left -= m;
        }
    }
    return KernelCopy::Done;
}

} // namespace

bool plCopyFileRange(const PlFile& from, int64_t fromOffset, PlFile& to, int64_t toOffset, int64_t length,
                     PlCopyMethod method) {
    if (length < 0 || fromOffset < 0 || toOffset < 0 || !from.isOpen() || !to.isOpen()) return false;
    CopyRange r{fromOffset, toOffset, length};
    if (method == PlCopyMethod::Kernel && r.length > 0) {
        const int64_t page = ::sysconf(_SC_PAGESIZE);
        const bool samePlaceInPage = page <= 0 || (r.from - r.to) % page == 0;
        const KernelCopy copied =
            samePlaceInPage ? copyByFileRange(from.fd(), to.fd(), r) : copyBySplice(from.fd(), to.fd(), r);
        if (copied == KernelCopy::Failed) return false;
    }
    if (r.length == 0) return true;
    constexpr int64_t kBufferBytes = int64_t(1) << 20;
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(size_t(kBufferBytes));
    while (r.length > 0) {
        const int64_t n = std::min(r.length, kBufferBytes);
        if (!from.readAt(r.from, buffer.get(), n) || !to.writeAt(r.to, buffer.get(), n)) return false;
        r.advance(n);
    }
    return true;
}

} // namespace platform
