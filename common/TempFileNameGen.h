#pragma once
// Unique temporary files and moving the files of a folder.
//
// Temporary files are reserved, not just named: MakeTempFileName creates the file it returns (empty, mode 0600,
// O_CREAT | O_EXCL | O_NOFOLLOW), so no other process can slip a file or a link in between; callers open the
// reserved file instead of creating it by name.

#include <cstdint>
#include <string>

namespace velmor {

// The private default folder for temporary files, $XDG_CACHE_HOME/velmor/tmp (~/.cache/velmor/tmp), created with
// mode 0700 where missing and accepted only as a real folder owned by this user. Without a trailing "/"; empty when
// it cannot be made.
std::string DefaultTempFolder();

// FileName := Folder + Prefix + LetterCount letters "A".."Z" + "." + Extension, created empty; the letters are drawn
// again while a file (or a link, or anything else) of that name exists. A "/" is put after Folder when it has none.
// An empty Folder means DefaultTempFolder(); a Folder that does not exist is created with its missing parents, and
// when that fails the current folder is used. Returns false, with FileName empty, when Prefix or Extension contains
// "/" or NUL or is "..", when LetterCount lies outside 0..200, when the default folder cannot be made, or when the
// file cannot be created (no permission, name too long, no free name after many draws).
bool MakeTempFileName(const std::string& folder, const std::string& prefix, const std::string& extension,
                      int32_t letterCount, std::string& fileName);

// The letters come from a generator seeded once per thread from the system's random source. Seeding it (for this
// thread) makes the following draws repeatable; tests use this to plant files under the names that will be drawn.
void SeedTempFileNameGenerator(uint64_t seed);

// Moves every regular file of SourceDir (dot-files included; folders, links and special files are left alone and
// never followed) into DestDir under the same name, replacing a file there, and deletes each source file once its
// copy is complete (copied onto a work file in DestDir, fsynced and renamed into place; permission bits kept).
// True when there was nothing to move (also when SourceDir is missing) or every file was moved; false when the
// folder could not be walked to the end or any file could not be moved (the walk still goes through the others).
bool MoveFolderFiles(const std::string& sourceDir, const std::string& destDir);

} // namespace velmor
