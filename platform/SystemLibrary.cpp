/*
 * Wraps dlopen and dlsym for one library, keeping the handle open and the last loader message in
 * error_.
 */
#include "SystemLibrary.h"

#include <dlfcn.h>

namespace velmor::platform {

bool SystemLibrary::open(const std::string& soname) {
    // A second open does nothing; nothing here ever closes the handle.
    if (handle_) return true;
    // Clears any older loader message so the one read after a failure belongs to this call.
    dlerror();
    handle_ = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : soname + ": cannot be loaded";
    }
    return handle_ != nullptr;
}

void* SystemLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* why = dlerror();
        error_ = why ? why : std::string(name) + ": not found";
    }
    return address;
}

} // namespace velmor::platform
