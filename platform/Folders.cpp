/*
 * Works out the home and XDG base folders from the environment, with the password database as the
 * fallback for home, and builds private folders below a base. privateFolder first creates the base
 * with plain mkdir, following links. It then walks each further part through open folder
 * descriptors with mkdirat and openat, checking kind and owner on each opened descriptor itself,
 * so a name swapped for a link between steps is refused. Paths come back without trailing slashes.
 */
#include "Folders.h"

#include "File.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace velmor::platform {

namespace {

std::string withoutTrailingSlash(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

std::string join(const std::string& folder, std::string_view name) {
    // The root gets no doubled slash: join("/", "a") gives "/a", join("/home", "a") gives
    // "/home/a".
    return (folder == "/" ? std::string() : folder) + "/" + std::string(name);
}

std::string passwordHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; 16384 bytes is then the starting size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    for (;;) {
        const int rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small, so it doubles and the lookup runs again; any
        // other result, success or not, ends the loop.
        if (rc != ERANGE) break;
        buffer.resize(buffer.size() * 2);
    }
    // No entry, or a missing or relative home in it, gives an empty text, the same as no home at
    // all.
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return withoutTrailingSlash(found->pw_dir);
}

// mkdir -p with mode 0700 for every folder it creates; true when path is a folder afterwards (links followed: the
// base is the user's own choice).
bool makeFolders0700(const std::string& path) {
    // The search starts at 1 so the leading slash is not cut off as an empty first prefix; for
    // "/a/b" the prefixes are "/a", then "/a/b".
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string partial = path.substr(0, end);
        // EEXIST is accepted whatever holds the name, a file included; the stat at the end catches
        // a final part that is not a folder.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (end == std::string::npos) break;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int openFolder(int at, const char* name, int extraFlags) {
    int fd;
    do { fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags); } while (fd < 0 && errno == EINTR);
    return fd;
}

std::vector<std::string> partsOf(std::string_view below) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = below.find('/', start);
        const std::string_view part = below.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // Any empty part (a doubled, leading or trailing slash), ".", ".." or NUL empties the
        // whole list, which privateFolder takes as a refusal.
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) return {};
        parts.emplace_back(part);
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

} // namespace

std::string userHome() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return withoutTrailingSlash(home);
    return passwordHome();
}

std::string xdgBaseFolderFrom(XdgBase base, std::string_view value, std::string_view home) {
    if (!value.empty() && value.front() == '/') return withoutTrailingSlash(value);
    if (home.empty() || home.front() != '/') return {};
    switch (base) {
    case XdgBase::Config:
        return join(withoutTrailingSlash(home), ".config");
    case XdgBase::Data:
        return join(withoutTrailingSlash(home), ".local/share");
    case XdgBase::Cache:
        return join(withoutTrailingSlash(home), ".cache");
    }
    return {};
}

std::string xdgBaseFolder(XdgBase base) {
    const char* variable = base == XdgBase::Config ? "XDG_CONFIG_HOME"
                           : base == XdgBase::Data ? "XDG_DATA_HOME"
                                                   : "XDG_CACHE_HOME";
    const char* value = std::getenv(variable);
    return xdgBaseFolderFrom(base, value ? value : "", userHome());
}

std::string privateFolder(const std::string& base, std::string_view below) {
    const std::vector<std::string> parts = partsOf(below);
    if (parts.empty() || base.empty() || base.front() != '/' || base.find('\0') != std::string::npos) return {};
    std::string folder = withoutTrailingSlash(base);
    if (!makeFolders0700(folder)) return {};

    // Walk down by descriptor, so that no name can be swapped for a link between the check and the use.
    File dir;
    dir.adopt(openFolder(AT_FDCWD, folder.c_str(), 0));
    if (!dir.isOpen()) return {};
    struct stat st {};
    for (const std::string& part : parts) {
        if (::mkdirat(dir.fd(), part.c_str(), 0700) != 0 && errno != EEXIST) return {};
        File next;
        next.adopt(openFolder(dir.fd(), part.c_str(), O_NOFOLLOW));
        if (!next.isOpen()) return {}; // a link (ELOOP), a file (ENOTDIR), no permission
        // The check describes the folder that was actually opened, not whatever the name may point
        // to later.
        if (::fstat(next.fd(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
        dir.adopt(next.release());
        folder = join(folder, part);
    }
    // st holds the last part's status here, since parts is never empty; only that folder's mode is
    // changed.
    if ((st.st_mode & 07777) != 0700 && ::fchmod(dir.fd(), 0700) != 0) return {};
    return folder;
}

std::string defaultTempFolder() {
    const std::string cache = xdgBaseFolder(XdgBase::Cache);
    return cache.empty() ? std::string() : privateFolder(cache, "velmor/tmp");
}

} // namespace velmor::platform
