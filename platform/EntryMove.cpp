/*
 * Classifies directory entries with lstat or fstat, and moves a regular file or symbolic link to a
 * name that must not yet exist. A move first tries a hard link followed by unlinking the source.
 * If that fails for any reason other than an existing target, it recreates a link from its text,
 * or copies a regular file through copyRegular, and then deletes the source.
 */
#include "EntryMove.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace velmor::platform {

namespace {

bool copyRegular(const std::string& from, const std::string& to, mode_t mode) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    // O_EXCL fails if the target already exists, so nothing is overwritten; O_NOFOLLOW refuses a
    // final link; the mode is masked to its permission bits.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // Short writes are retried until the whole chunk is written; a write that returns 0 counts
        // as failure, so the loop cannot spin.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    // The data is synced before the caller deletes the source, and an earlier failure is kept
    // through the && chain.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    // The target was created with O_EXCL, so this unlink only removes the half-written file made
    // above.
    if (!ok) ::unlink(to.c_str());
    return ok;
}

} // namespace

EntryKind entryKind(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return EntryKind::Missing;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    if (S_ISLNK(st.st_mode)) return EntryKind::Link;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

// fstat sees the opened object, so Link never appears here.
EntryKind entryKind(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return EntryKind::Missing;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

bool moveEntry(const std::string& from, const std::string& to) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return false;
    if (entryKind(to) != EntryKind::Missing) return false;
    // link() refuses an existing target, so nothing is replaced even when another process makes it meanwhile.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    // EEXIST means the target appeared after the check above; other errors, such as different file
    // systems, fall through to copying.
    if (errno == EEXIST) return false;
    bool made = false;
    if (S_ISLNK(st.st_mode)) {
        // The buffer is sized from the link's reported size, or 4096 when it reports 0, plus one
        // byte for the terminator that readlink does not write.
        std::vector<char> text(size_t(st.st_size > 0 ? st.st_size : 4096) + 1);
        const ssize_t n = ::readlink(from.c_str(), text.data(), text.size() - 1);
        if (n < 0) return false;
        text[size_t(n)] = 0;
        made = ::symlink(text.data(), to.c_str()) == 0;
    } else {
        made = copyRegular(from, to, st.st_mode);
    }
    if (!made) return false;
    // If the source cannot be removed, the new copy is deleted so the entry does not exist twice.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

} // namespace velmor::platform
