/*
 * Loads plugin shared objects with dlopen and reads the two tables they may export, keeping a
 * per-thread last error code. loadLibrary wraps the handle, path and tables in a Module.
 * getProcByOrdinal, loadString and findBitmap read those tables and set the code on failure.
 * freeLibrary closes the handle and deletes the Module, which must not be used after.
 */
#include "Module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace velmor::platform {

// The caller owns it from loadLibrary to freeLibrary. resources is null when the table fails its
// check, and entries is null when the symbol is absent.
struct Module {
    void* handle = nullptr;
    std::string path;
    const VlmResourceTable* resources = nullptr;
    const VlmEntryTable* entries = nullptr;
};

namespace {

// Each thread sees only the codes its own calls set; successful calls leave it unchanged.
thread_local uint32_t lastError = kErrorSuccess;

// Matching is by substring. For example, "cannot open shared object file: No such file or
// directory" gives kErrorModNotFound, while null or unmatched text gives kErrorGenFailure.
uint32_t codeForDlError(const char* text) {
    const std::string message = text ? text : "";
    if (message.find("No such file") != std::string::npos ||
        message.find("cannot open shared object") != std::string::npos)
        return kErrorModNotFound;
    if (message.find("invalid ELF header") != std::string::npos ||
        message.find("wrong ELF class") != std::string::npos || message.find("file too short") != std::string::npos ||
        message.find("not an ELF") != std::string::npos || message.find("ELF load command") != std::string::npos ||
        message.find("Is a directory") != std::string::npos)
        return kErrorBadExeFormat;
    return kErrorGenFailure;
}

// A table is trusted only when its magic and version match; anything else counts as no table.
const VlmResourceTable* validResources(void* symbol) {
    auto* table = static_cast<const VlmResourceTable*>(symbol);
    if (!table || table->Magic != kVlmResourceMagic || table->Version != kVlmResourceVersion) return nullptr;
    return table;
}

} // namespace

uint32_t getLastError() { return lastError; }
void setLastError(uint32_t code) { lastError = code; }

Module* loadLibrary(const std::string& absolutePath, LoadReport report) {
    if (absolutePath.empty() || absolutePath.front() != '/') {
        lastError = kErrorBadPathName;
        return nullptr;
    }
    // Clears earlier dlerror text so the text read after a failed dlopen is this call's.
    dlerror();
    // RTLD_NOW resolves every symbol at load, so a missing one fails here instead of at a later
    // call.
    void* handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        lastError = codeForDlError(why);
        if (report == LoadReport::Print)
            std::fprintf(stderr, "velmor: cannot load %s: %s\n", absolutePath.c_str(), why ? why : "unknown error");
        return nullptr;
    }
    auto* module = new Module;
    module->handle = handle;
    module->path = absolutePath;
    module->resources = validResources(dlsym(handle, "VelmorResources"));
    module->entries = static_cast<const VlmEntryTable*>(dlsym(handle, "VelmorEntries"));
    return module;
}

bool freeLibrary(Module* module) {
    if (!module) {
        lastError = kErrorModNotFound;
        return false;
    }
    // The Module is deleted even when dlclose fails.
    const bool ok = dlclose(module->handle) == 0;
    delete module;
    if (!ok) lastError = kErrorGenFailure;
    return ok;
}

TPluginEntryProc getProcByOrdinal(Module* module, int32_t ordinal) {
    // Ordinals count from 1: ordinal 3 reads Entries[2] and needs Count of at least 3. A null slot
    // counts as not found.
    if (!module || !module->entries || ordinal < 1 || static_cast<uint32_t>(ordinal) > module->entries->Count ||
        !module->entries->Entries[ordinal - 1]) {
        lastError = kErrorProcNotFound;
        return nullptr;
    }
    return module->entries->Entries[ordinal - 1];
}

int32_t loadString(Module* module, uint32_t id, char* buffer, int32_t bufferSize) {
    // Every failing path leaves an empty string in a usable buffer.
    if (buffer && bufferSize > 0) buffer[0] = '\0';
    const VlmResourceTable* table = module ? module->resources : nullptr;
    if (!table || !table->Strings) {
        lastError = kErrorResourceTypeNotFound;
        return 0;
    }
    for (uint32_t i = 0; i < table->StringCount; ++i) {
        if (table->Strings[i].Id != id) continue;
        if (!buffer || bufferSize <= 0) return 0;
        const std::string_view text = table->Strings[i].Text ? table->Strings[i].Text : "";
        if (!shortstr::isWellFormed(text)) {
            lastError = kErrorInvalidData;
            return 0;
        }
        // At most bufferSize - 1 bytes, leaving room for the NUL written below.
        const size_t n = shortstr::cutLength(text, SIZE_MAX, static_cast<size_t>(bufferSize) - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<int32_t>(n);
    }
    lastError = kErrorResourceNameNotFound;
    return 0;
}

const VlmResourceTable* resourceTable(Module* module) { return module ? module->resources : nullptr; }

const VlmBitmapResource* findBitmap(const VlmResourceTable* table, const std::string& name) {
    if (!table || !table->Bitmaps) {
        lastError = kErrorResourceTypeNotFound;
        return nullptr;
    }
    for (uint32_t i = 0; i < table->BitmapCount; ++i) {
        const VlmBitmapResource& b = table->Bitmaps[i];
        // Names compare without ASCII case, and the first match wins. Entries lacking a name or
        // bytes are passed over.
        if (b.Name && b.Bytes && strcasecmp(b.Name, name.c_str()) == 0) return &b;
    }
    lastError = kErrorResourceNameNotFound;
    return nullptr;
}

const std::string& modulePath(Module* module) {
    static const std::string none;
    return module ? module->path : none;
}

// Gives the file of the loaded object holding the address; empty when none holds it.
std::string modulePathOf(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

} // namespace velmor::platform
