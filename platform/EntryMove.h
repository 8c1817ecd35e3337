#pragma once
// What lies under a name without following a final link, and moving a file or a link to another name as it is: by
// rename where source and target share a file system, else a link is made again with the same text and a regular
// file is copied (mode kept) and then deleted. The target must not exist; nothing is replaced.

#include <string>

namespace velmor::platform {

enum class EntryKind { Missing, File, Link, Folder, Other };

EntryKind entryKind(const std::string& path);
// What an open descriptor refers to (never a link).
EntryKind entryKind(int fd);

// False when the source is neither a regular file nor a link, the target exists, or a step fails (the source then
// stays, and a half-made target is removed).
bool moveEntry(const std::string& from, const std::string& to);

} // namespace velmor::platform
