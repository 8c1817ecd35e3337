#pragma once

#include <string>

namespace velmor {

// Text receives "Version: a.b.c.d" from the library file's version note, or "Unknown Release".
void MakeFileVersionString(const std::string& fileName, std::string& text);

} // namespace velmor
