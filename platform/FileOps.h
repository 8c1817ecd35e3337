#pragma once
// The few file-system calls of the shared routines that need more than std::filesystem offers: exclusive no-follow
// creation, bounded whole-file reads, atomic replacement (temporary file in the same folder, fsync, rename), moving a
// regular file without following links, and setting a file's length.

#include "File.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::platform {

enum class CreateResult {
    Created, // the file did not exist and now does (empty, closed)
    Exists,  // something of that name exists (a file, a folder or a symbolic link, dangling or not)
    Failed   // any other error (missing folder, no permission, name too long, ...)
};

// Creates an empty file with O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC and the given mode (the umask applies) and
// closes it again. Never follows or replaces anything that is already there.
CreateResult createFileExclusive(const std::string& path, unsigned mode = 0600);

enum class ReadResult {
    Ok,
    Missing, // no such file (or a component of its folder is missing)
    Failed   // exists but cannot be read, is not a regular file, or is larger than maxBytes
};

// Reads a whole regular file into text.
ReadResult readFile(const std::string& path, std::string& text, uint64_t maxBytes);

// Replaces the file with data without ever leaving a half-written file under its name: writes a new file beside it
// (same folder, exclusive creation, hidden name ".<name>.<six letters>"), fsyncs it, renames it over the old one and
// fsyncs the folder. An existing file keeps its permission bits and, where the user may set them, its owner and group
// (root keeps both; another user keeps what chown allows); a new one gets 0666 minus the umask. When path is a
// symbolic link, the file it points to is replaced and the link stays. After a replacement, the work files a killed
// save left beside the file are removed (removeStaleWorkFiles). On failure the old file is untouched, the temporary
// file is removed and error (when given) receives a short English description.
bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);

// Puts a new regular file with data and exactly mode (the umask does not apply) under path, for a file that is ours
// alone: written beside it like writeFileAtomic, then renamed over the name itself. A link under the name is replaced
// as a link, never followed, so what it points to keeps its content and mode. False, with nothing changed, when any
// step fails (a folder under the name included).
bool replaceOwnFile(const std::string& path, std::string_view data, unsigned mode, std::string* error = nullptr);

// The same replacement for content written piece by piece: open() makes the work file beside the target, commit()
// puts it in place. An uncommitted work file is removed when the writer goes.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string path) : path_(std::move(path)) {}
    // For a file that is ours alone, as replaceOwnFile writes it.
    SafeFileWriter(std::string path, unsigned ownMode) : path_(std::move(path)), ownMode_(ownMode) {}
    ~SafeFileWriter() { abandon(); }
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool open(std::string* error = nullptr);
    File& file() { return file_; }
    // The work file's name, for an outside program that writes the content (an encoder). Such a program may replace
    // the file under that name; reopenWork() then takes the file that carries the name now, before commit().
    const std::string& workPath() const { return work_; }
    bool reopenWork();
    bool commit(std::string* error = nullptr);
    // The same with the slow part (fsync, rename) on a thread of its own, while whileWaiting runs on the calling
    // thread every few milliseconds until it is done (a message pump keeps a window responsive).
    bool commit(const std::function<void()>& whileWaiting, std::string* error = nullptr);
    void abandon();

private:
    std::string finish(); // empty when done

    std::string path_;
    std::optional<unsigned> ownMode_;
    std::string target_; // the real file when path_ is a link to it
    std::string work_;
    unsigned mode_ = 0;
    bool keepOwner_ = false;
    unsigned uid_ = 0, gid_ = 0;
    File file_;
};

// Removes the work files that saves killed before this program started left beside path (following a final symbolic
// link, as the writer does): regular files of this user named ".<name>.<six letters or digits>" and last written
// before the program's start, so a save running now in this or another instance is never disturbed. Nothing else is
// touched: no link, folder, other user's file or other name. Returns how many were removed.
int removeStaleWorkFiles(const std::string& path);

// The present content of a file, kept under a hidden work name beside its backup name while the file is replaced, so
// that neither the file's name nor the backup's is ever without a complete version, whenever the program stops.
// prepare() makes a hard link to the file (following a final symbolic link, as the writer does), or a copy with the
// same mode, owner and times where no link can be made (another file system, one without links, protected links).
// commit(), called once the new file is complete, puts it under the backup name in one rename, replacing the old
// backup (a file or a link; never followed). It refuses, and the old backup stays, when the file was rewritten in
// place instead of replaced: the link would hold the new content. An uncommitted work file goes with the object.
class PendingBackup {
public:
    enum class Result {
        Ready,    // the work file holds the present content
        SameFile, // the backup name is the file itself (a link or a second name): there is nothing to keep apart
        Folder,   // a folder holds the backup name; it cannot be replaced
        Failed    // no link and no copy could be made (unreadable file, unwritable folder, full disk)
    };
    PendingBackup() = default;
    ~PendingBackup() { discard(); }
    PendingBackup(const PendingBackup&) = delete;
    PendingBackup& operator=(const PendingBackup&) = delete;

    Result prepare(const std::string& path, const std::string& backupPath);
    bool ready() const { return !work_.empty(); }
    bool commit();
    void discard();

private:
    std::string path_;
    std::string backup_;
    std::string work_;
    bool linked_ = false;
    uint64_t device_ = 0, inode_ = 0;
};

// The private default folder for temporary files: $XDG_CACHE_HOME/velmor/tmp (or ~/.cache/velmor/tmp when that
// variable is unset or not absolute), created with mode 0700 where missing. The folder is accepted only when it is a
// real folder (not a symbolic link) owned by this user; its mode is set to 0700. Returns the path without a trailing
// "/", or an empty text when it cannot be made safe.
// Moves the regular file sourceFolder/name to destFolder/name, replacing a regular file there: the data is copied
// (source opened without following links) into an exclusively created temporary file in destFolder, fsynced and
// renamed over the destination; then the source is deleted. The permission bits (0777) of the source are kept.
// False when the source is not a regular file or any step fails (the source then stays).
bool moveRegularFile(const std::string& sourceFolder, const std::string& destFolder, const std::string& name);

// Sets the length of an existing file (not following a final symbolic link): truncates it, or grows it with zero
// bytes whose disk space is reserved at once, so that a full disk is reported here and not on a later write.
bool setFileSize(const std::string& path, int64_t newSize);

// How copyFileRange moves the bytes.
enum class CopyMethod {
    Kernel, // copy_file_range, or splice where the offsets lie at different places within a page: the bytes stay in
            // the kernel; where it refuses (another file system, a file type it cannot copy) the rest goes as Buffer
    Buffer  // read into a buffer of this process and written from there
};

// Copies length bytes of from, starting at fromOffset, into to at toOffset (growing it where needed). Neither file's
// position moves. False unless every byte was copied: an early end of the source, a write error or a full disk
// (RLIMIT_FSIZE included) fails; bytes copied before the failure stay written.
bool copyFileRange(const File& from, int64_t fromOffset, File& to, int64_t toOffset, int64_t length,
                   CopyMethod method = CopyMethod::Kernel);

} // namespace velmor::platform
