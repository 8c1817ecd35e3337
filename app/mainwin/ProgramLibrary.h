#pragma once
// A library of the program's own beside it (UPDATE.so, PRINT.so): the few commands that need Qt Network or Qt Print
// Support keep those libraries out of every start. It is loaded through the module layer on first use, only when it
// and its folder pass the plug-ins' trust check (nobody but its owner, root or this user, may write them), and kept
// for the run. A missing, untrusted or broken library is looked for again at the next use.

#include <QString>

#include <cstdint>
#include <optional>

namespace velmor::platform {
struct Module;
}

namespace velmor {

class ProgramLibrary {
public:
    explicit ProgramLibrary(const char* fileName) : fileName_(fileName) {}
    ~ProgramLibrary();
    ProgramLibrary(const ProgramLibrary&) = delete;
    ProgramLibrary& operator=(const ProgramLibrary&) = delete;

    // Runs entry `ordinal` of programFolder/fileName with data; its result, or nothing when the library or the entry
    // is not there.
    std::optional<int32_t> call(const QString& programFolder, int32_t ordinal, void* data, int32_t size);
    // The same on the library already loaded; nothing when it is not.
    std::optional<int32_t> callLoaded(int32_t ordinal, void* data, int32_t size);

private:
    const char* fileName_;
    platform::Module* module_ = nullptr;
};

} // namespace velmor
