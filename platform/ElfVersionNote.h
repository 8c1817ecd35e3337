#pragma once
// Reads the four version numbers of a library from its ELF note, without loading the library.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velmor::platform {

using FileVersion = std::array<uint16_t, 4>;

// The numbers of the library's version note, or nothing when the file is missing, is not a 64-bit ELF file of this
// byte order, has no such note, or is truncated or malformed anywhere on the way.
std::optional<FileVersion> readElfVersionNote(const std::string& path);

} // namespace velmor::platform
