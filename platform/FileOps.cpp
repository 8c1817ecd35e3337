#include "FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace velmor::platform {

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

// Copies from the read position of in to its end onto out; false on any read or write failure.
bool copyRest(int in, int out) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0;
        if (!writeAll(out, buffer.data(), static_cast<size_t>(n))) return false;
    }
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

// Work files are "<folder>/.<name>.velmor-<six letters>": hidden, beside their target, and marked as ours, so that
// the stale ones can be told from anything a user keeps there (".song.wav.backup" is never one).
constexpr std::string_view kWorkMark = ".velmor-";
constexpr size_t kSuffixLength = 6;

std::string workFileName(const std::string& folder, const std::string& name) {
    return (folder == "/" ? std::string() : folder) + "/." + name + std::string(kWorkMark) + randomSuffix();
}

bool isWorkFileNameOf(std::string_view entry, const std::string& name) {
    const size_t stem = 1 + name.size() + kWorkMark.size();
    if (entry.size() != stem + kSuffixLength || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry.substr(1 + name.size(), kWorkMark.size()) != kWorkMark)
        return false;
    for (const char c : entry.substr(stem))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Creates a new work file for name in folder, for writing, mode 0600; fills tempPath.
int createWorkFile(const std::string& folder, const std::string& name, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = workFileName(folder, name);
        const int fd = openRetry(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The file a save of path replaces: the one a final symbolic link points to, else path itself.
std::string replacedFile(const std::string& path) {
    struct stat linkSt {};
    if (::lstat(path.c_str(), &linkSt) == 0 && S_ISLNK(linkSt.st_mode)) {
        std::error_code ec;
        const auto real = std::filesystem::canonical(path, ec);
        if (!ec) return real.string();
    }
    return path;
}

// Gives a fresh file the owner and group of the file it stands in for, as far as this user may: root always; another
// user may only choose among its own groups. True when both were kept. A refusal (no right, or a file system that
// refuses even root) leaves the file as created: losing the save over it would be worse.
bool keepOwner(int fd, uid_t uid, gid_t gid) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if ((st.st_uid == uid && st.st_gid == gid) || ::fchown(fd, uid, gid) == 0) return true;
    if (st.st_gid != gid) (void)::fchown(fd, static_cast<uid_t>(-1), gid);
    return false;
}

// The mode to give a file that stands in for one of that mode: set-user-ID and set-group-ID bits only where the owner
// was kept, or they would hand the old owner's rights to another.
mode_t keptMode(mode_t mode, bool ownerKept) { return ownerKept ? (mode & 07777) : (mode & 01777); }

// The start of this program in whole seconds of wall-clock time: boot time plus the process's start in clock ticks
// after boot. Boot time is rounded down, so the result is never late; 0 (nothing is older) when /proc cannot tell.
int64_t programStartSeconds() {
    static const int64_t start = [] {
        std::ifstream statFile("/proc/self/stat");
        std::string line;
        std::getline(statFile, line);
        const auto close = line.rfind(')'); // the command name may hold spaces and parentheses
        if (close == std::string::npos) return int64_t(0);
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 22 && fields >> field; ++i) {} // field 22 is starttime
        const unsigned long long ticks = std::strtoull(field.c_str(), nullptr, 10);
        std::ifstream procStat("/proc/stat");
        int64_t boot = 0;
        while (std::getline(procStat, line))
            if (line.rfind("btime ", 0) == 0) boot = std::strtoll(line.c_str() + 6, nullptr, 10);
        const long hz = ::sysconf(_SC_CLK_TCK);
        if (boot <= 0 || hz <= 0 || ticks == 0) return int64_t(0);
        return boot + static_cast<int64_t>(ticks / static_cast<unsigned long long>(hz));
    }();
    return start;
}

int removeStaleWorkFilesBeside(const std::string& folder, const std::string& name) {
    const int64_t start = programStartSeconds();
    if (start == 0 || name.empty()) return 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isWorkFileNameOf(entry->d_name, name)) continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_mtim.tv_sec >= start)
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

// Copies the regular file at path into a new work file for name in folder, with the file's mode, owner and times;
// fills workPath. The work file is removed again on failure.
bool copyToWorkFile(const std::string& path, const std::string& folder, const std::string& name,
                    std::string& workPath) {
    Fd in(openRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    Fd out(createWorkFile(folder, name, workPath));
    if (out.get() < 0) return false;
    bool ok = copyRest(in.get(), out.get());
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && ::fchmod(out.get(), keptMode(st.st_mode, keepOwner(out.get(), st.st_uid, st.st_gid))) == 0 &&
         ::futimens(out.get(), times) == 0 && ::fsync(out.get()) == 0;
    if (!out.close() || !ok) {
        ::unlink(workPath.c_str());
        workPath.clear();
        return false;
    }
    return true;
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

} // namespace

CreateResult createFileExclusive(const std::string& path, unsigned mode) {
    if (path.empty() || path.find('\0') != std::string::npos) return CreateResult::Failed;
    const int fd = openRetry(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (fd < 0) return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    ::close(fd);
    return CreateResult::Created;
}

ReadResult readFile(const std::string& path, std::string& text, uint64_t maxBytes) {
    text.clear();
    Fd fd(openRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::Failed;
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return ReadResult::Failed;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            text.clear();
            return ReadResult::Failed;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > maxBytes) { // grew while we read
            text.clear();
            return ReadResult::Failed;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return ReadResult::Ok;
}

bool SafeFileWriter::open(std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    abandon();
    if (path_.empty() || path_.find('\0') != std::string::npos) return fail("invalid file name");

    // Write beside the real file when the name is a link to it, so the link survives; a file of our own replaces the
    // name itself, whatever lies there.
    target_ = ownMode_ ? path_ : replacedFile(path_);
    const std::string name = nameOf(target_);
    if (name.empty() || name == "." || name == "..") return fail("invalid file name");

    if (ownMode_) {
        mode_ = *ownMode_ & 07777;
        keepOwner_ = false;
    } else {
        struct stat old {};
        const bool hadOld = ::stat(target_.c_str(), &old) == 0;
        if (hadOld && !S_ISREG(old.st_mode)) return fail("not a regular file");
        mode_ = hadOld ? (old.st_mode & 07777) : (0666 & ~currentUmask());
        keepOwner_ = hadOld;
        uid_ = old.st_uid;
        gid_ = old.st_gid;
    }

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
    const std::string problem = finish();
    if (!problem.empty()) return fail(problem);
    return true;
}

bool SafeFileWriter::commit(const std::function<void()>& whileWaiting, std::string* error) {
    if (!whileWaiting || !file_.isOpen()) return commit(error);
    // Only the file's own descriptor and names are used on the other thread; the caller waits for it.
    auto result = std::async(std::launch::async, [this] { return finish(); });
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) whileWaiting();
    const std::string problem = result.get();
    if (problem.empty()) return true;
    if (error) *error = problem;
    abandon();
    return false;
}

std::string SafeFileWriter::finish() {
    // The owner first: a change of owner clears set-user-ID bits that the mode then restores.
    const bool ownerKept = !keepOwner_ || keepOwner(file_.fd(), uid_, gid_);
    if (::fchmod(file_.fd(), keptMode(mode_, ownerKept)) != 0) return describe("cannot set permissions", errno);
    if (!file_.sync()) return describe("fsync failed", errno);
    if (::close(file_.release()) != 0) return describe("close failed", errno);
    if (::rename(work_.c_str(), target_.c_str()) != 0) return describe("rename failed", errno);
    work_.clear();
    fsyncFolder(folderOf(target_));
    removeStaleWorkFilesBeside(folderOf(target_), nameOf(target_));
    return {};
}

bool SafeFileWriter::reopenWork() {
    if (work_.empty()) return false;
    const int fd = ::open(work_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    file_.adopt(fd);
    return true;
}

void SafeFileWriter::abandon() {
    file_.close();
    if (!work_.empty()) ::unlink(work_.c_str());
    work_.clear();
}

namespace {

bool writeWhole(SafeFileWriter& writer, std::string_view data, std::string* error) {
    if (!writer.open(error)) return false;
    if (!writer.file().writeAt(0, data.data(), static_cast<int64_t>(data.size()))) {
        if (error) *error = describe("write failed", errno);
        return false;
    }
    return writer.commit(error);
}

} // namespace

bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error) {
    SafeFileWriter writer(path);
    return writeWhole(writer, data, error);
}

bool replaceOwnFile(const std::string& path, std::string_view data, unsigned mode, std::string* error) {
    SafeFileWriter writer(path, mode);
    return writeWhole(writer, data, error);
}

int removeStaleWorkFiles(const std::string& path) {
    const std::string target = replacedFile(path);
    return removeStaleWorkFilesBeside(folderOf(target), nameOf(target));
}

PendingBackup::Result PendingBackup::prepare(const std::string& path, const std::string& backupPath) {
    discard();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Result::Failed;
    struct stat old {};
    if (::lstat(backupPath.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) return Result::Folder;
        if (old.st_dev == st.st_dev && old.st_ino == st.st_ino) return Result::SameFile;
    }
    const std::string folder = folderOf(backupPath);
    const std::string name = nameOf(backupPath);
    if (name.empty()) return Result::Failed;

    linked_ = false;
    for (int attempt = 0; attempt < 100 && !linked_; ++attempt) {
        work_ = workFileName(folder, name);
        if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, work_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            linked_ = true;
        else if (errno != EEXIST)
            break;
    }
    if (!linked_) {
        work_.clear();
        if (!copyToWorkFile(path, folder, name, work_)) return Result::Failed;
    }
    path_ = path;
    backup_ = backupPath;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return Result::Ready;
}

bool PendingBackup::commit() {
    if (work_.empty()) return false;
    struct stat now {};
    if (linked_ && ::stat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
        discard(); // rewritten in place: the link holds the new content
        return false;
    }
    if (::rename(work_.c_str(), backup_.c_str()) != 0) {
        discard();
        return false;
    }
    work_.clear();
    fsyncFolder(folderOf(backup_));
    removeStaleWorkFilesBeside(folderOf(backup_), nameOf(backup_));
    return true;
}

void PendingBackup::discard() {
    if (!work_.empty()) ::unlink(work_.c_str());
    work_.clear();
}

bool moveRegularFile(const std::string& sourceFolder, const std::string& destFolder, const std::string& name) {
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
    if (!copyRest(in.get(), out.get())) return abandon();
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

bool setFileSize(const std::string& path, int64_t newSize) {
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

bool copyFileRange(const File& from, int64_t fromOffset, File& to, int64_t toOffset, int64_t length,
                   CopyMethod method) {
    if (length < 0 || fromOffset < 0 || toOffset < 0 || !from.isOpen() || !to.isOpen()) return false;
    CopyRange r{fromOffset, toOffset, length};
    if (method == CopyMethod::Kernel && r.length > 0) {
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

} // namespace velmor::platform
