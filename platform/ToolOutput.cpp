/*
 * Gives an outside program a fresh file to write in a private temporary folder beside a reserved
 * name, then moves the result onto that name. The constructor makes the folder, place() moves the
 * file, and the destructor removes the folder with whatever remains.
 */
#include "ToolOutput.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmor::platform {

// For reserved "/w/a.wav" the folder is "/w/a.wav." plus six characters chosen by mkdtemp, and the
// program writes "<folder>/output".
ToolOutput::ToolOutput(std::string reserved) : reserved_(std::move(reserved)) {
    std::string pattern = reserved_ + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp needs a writable, zero-terminated buffer; when it fails, folder_ and path_ stay
    // empty and ready() is false.
    if (!::mkdtemp(name.data())) return;
    folder_ = name.data();
    path_ = folder_ + "/output";
}

ToolOutput::~ToolOutput() {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool ToolOutput::place() {
    struct stat written {};
    // lstat so that a link left at the output name is refused rather than followed.
    if (folder_.empty() || ::lstat(path_.c_str(), &written) != 0 || !S_ISREG(written.st_mode)) return false;
    struct stat held {};
    if (::lstat(reserved_.c_str(), &held) == 0) {
        // Only our own empty reservation gives way.
        if (!S_ISREG(held.st_mode) || held.st_size != 0 || held.st_uid != ::geteuid()) return false;
        if (::unlink(reserved_.c_str()) != 0) return false;
    }
    // RENAME_NOREPLACE fails with EEXIST when something took the reserved name after the unlink
    // above.
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, reserved_.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS means the kernel or file system lacks the flag; any other error is final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link refuses an existing name just the same.
    if (::link(path_.c_str(), reserved_.c_str()) != 0) return false;
    ::unlink(path_.c_str());
    // The output name has become a second link to the placed file; dropping it leaves the file
    // under the reserved name only.
    return true;
}

} // namespace velmor::platform
