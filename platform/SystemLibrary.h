#pragma once
// A system library opened by its soname when a feature needs it, so the program does not link it: the loader's
// search path applies (these are Debian's libraries, not plug-ins). A library once opened stays loaded for the life
// of the process, because libraries such as GStreamer cannot be unloaded safely.

#include <string>

namespace velmor::platform {

class SystemLibrary {
public:
    // False, with error() telling why, when the library or one it needs is missing.
    bool open(const std::string& soname);
    bool isOpen() const { return handle_ != nullptr; }
    // nullptr, with error() set, when the library has no such symbol.
    void* symbol(const char* name);
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace velmor::platform
