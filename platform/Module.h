#pragma once
// Library loading in the shape of the Windows calls the plug-in host was written against (load, bind by ordinal,
// load a string-table text or bitmap, free, last error), on dlopen and the two tables every plug-in exports.

#include "PluginExports.h"

#include <cstdint>
#include <string>

namespace velmor::platform {

// Windows-style error codes kept as the thread's last error.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorBadPathName = 161;  // not an absolute path
inline constexpr uint32_t kErrorModNotFound = 126;  // file or a dependency missing
inline constexpr uint32_t kErrorProcNotFound = 127; // ordinal not exported
inline constexpr uint32_t kErrorBadExeFormat = 193; // not an ELF library of this machine
inline constexpr uint32_t kErrorGenFailure = 31;    // anything else
inline constexpr uint32_t kErrorResourceTypeNotFound = 1813;
inline constexpr uint32_t kErrorResourceNameNotFound = 1814;
inline constexpr uint32_t kErrorInvalidData = 13; // a text that is not well-formed UTF-8

struct Module;

uint32_t getLastError();
void setLastError(uint32_t code);

enum class LoadReport { Print, Quiet };

// Loads a library by absolute path (no search path, RTLD_NOW | RTLD_LOCAL). nullptr and a last error on failure,
// which is also printed unless the caller leaves that to a later load.
Module* loadLibrary(const std::string& absolutePath, LoadReport report = LoadReport::Print);

// Releases the library; false and a last error when the handle is nil.
bool freeLibrary(Module* module);

// Entry `ordinal` (1-based) of the library's entry table, or nullptr with kErrorProcNotFound.
TPluginEntryProc getProcByOrdinal(Module* module, int32_t ordinal);

// Copies text `id` into buffer (at most bufferSize - 1 bytes, never splitting a character, NUL-terminated) and
// returns the number of bytes copied. 0 with kErrorResourceTypeNotFound when the library has no string table,
// kErrorResourceNameNotFound when the id is missing, kErrorInvalidData when the text is not well-formed UTF-8
// anywhere (no prefix of it is handed out, so a check of it cannot pass on the part before a bad byte), and 0 with no
// error for an empty text.
int32_t loadString(Module* module, uint32_t id, char* buffer, int32_t bufferSize);

// The resource table of a loaded library, or nullptr.
const VlmResourceTable* resourceTable(Module* module);

// Bitmap resource `name` (case-insensitive) from a resource table, or nullptr with a last error.
const VlmBitmapResource* findBitmap(const VlmResourceTable* table, const std::string& name);

// The path a module was loaded from.
const std::string& modulePath(Module* module);

// The path of the loaded module (the program or a library) whose code or data holds address, as the dynamic linker
// knows it; an empty text when no loaded module holds it. A plug-in finds its own file this way.
std::string modulePathOf(const void* address);

} // namespace velmor::platform
