#pragma once
// What a path names, looked up without opening it: its kind, size, permission bits and owner, and whether two paths
// name one file. A path that does not exist or cannot be looked up (no permission on a folder on the way, a name too
// long, a loop of links) reads as Missing; nothing here fails in any other way.

#include <cstdint>
#include <string>

namespace velmor::platform {

enum class FileKind { Missing, Regular, Folder, Link, Other };

struct FileStatus {
    FileKind kind = FileKind::Missing;
    int64_t size = 0;   // bytes, as the system reports them
    unsigned mode = 0;  // permission bits (07777)
    uint32_t owner = 0; // user id
    bool exists() const { return kind != FileKind::Missing; }
};

// Follows symbolic links: a link reads as what it points to, a dangling one as Missing.
FileStatus fileStatus(const std::string& path);

// Does not follow a final symbolic link: a link, dangling or not, reads as Link.
FileStatus linkStatus(const std::string& path);

// True when both paths name one existing file (links followed): a file and a link to it, two hard links, two
// spellings of one path. False when either is missing.
bool sameFile(const std::string& a, const std::string& b);

// Why a file cannot be read: 0 when the path (links followed) can be looked up and, where it is a regular file,
// opened for reading; else the errno of the lookup or the open (ENOENT for nothing there, a link pointing nowhere
// included; ELOOP, EACCES, ...). Anything but a regular file is looked up only, never opened, so this never blocks.
int readError(const std::string& path);

} // namespace velmor::platform
