#pragma once
// The file of the plug-in library that is running this code, for its version note, its INI file and the texts
// that name it. The SDK is linked into every plug-in, so the address it asks about lies in the calling library.
// An empty text when the dynamic linker cannot tell (never for a library it loaded).

#include <string>

namespace velmor::sdk {

std::string ownModulePath();
// The file name of ownModulePath() without its folder.
std::string ownModuleFileName();

} // namespace velmor::sdk
