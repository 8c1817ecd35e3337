#pragma once
// Machine and process facts the settings are derived from: physical memory, free space of a folder's file system,
// the running program's file and whether a folder takes new files. All sizes are 64-bit.

#include <cstdint>
#include <optional>
#include <string>

namespace velmor::platform {

// Total physical memory in bytes (in a container this is usually the host's); 0 when it cannot be told.
uint64_t physicalMemoryBytes();

// Bytes an unprivileged user may still write on the file system that holds path; nothing when path cannot be queried.
std::optional<uint64_t> freeDiskSpace(const std::string& path);

// Absolute path of the running program's file (/proc/self/exe); empty when it cannot be read.
std::string executablePath();

// True when path is a folder in which this process may create files (access(W_OK | X_OK); for root this is false
// only on a read-only file system).
bool folderWritable(const std::string& path);

} // namespace velmor::platform
