#pragma once
// Files a recording writes into: opened in one call that never follows a symbolic link, so nothing can be slipped in
// between the check that a name is free and the open. A new file is created exclusively; an existing one (a file the
// program reserved itself, such as a temporary name) is opened only when it is a regular file and no link.
// Both return the open file for reading and writing, or leave it closed and say why.

#include "File.h"
#include "FileOps.h"

#include <string>

namespace velmor::platform {

// Creates path with O_CREAT | O_EXCL | O_NOFOLLOW and keeps it open. Exists when anything of that name is there
// (a dangling link included).
CreateResult createNewFile(const std::string& path, File& file, unsigned mode = 0644);

// Opens an existing regular file for writing without following a final link; false for a link, a folder or a
// missing file.
bool openOwnFile(const std::string& path, File& file);

} // namespace velmor::platform
