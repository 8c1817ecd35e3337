/*
 * Loads one program library on first use and runs its entries by ordinal; the module is kept until
 * the object is destroyed.
 */
#include "ProgramLibrary.h"

#include "FileTrust.h"
#include "Module.h"

#include <QFileInfo>

namespace velmor {

namespace {

bool trusted(const QString& path) { return platform::checkTrust(path.toStdString()) == platform::Trust::Trusted; }

} // namespace

ProgramLibrary::~ProgramLibrary() {
    if (module_) platform::freeLibrary(module_);
}

std::optional<int32_t> ProgramLibrary::call(const QString& programFolder, int32_t ordinal, void* data, int32_t size) {
    if (!module_) {
        const QString file = programFolder + QLatin1Char('/') + QLatin1String(fileName_);
        // A missing or untrusted folder or file loads nothing and leaves module_ null, so the next
        // call checks again.
        if (!QFileInfo::exists(file) || !trusted(programFolder) || !trusted(file)) return std::nullopt;
        module_ = platform::loadLibrary(file.toStdString());
    }
    return callLoaded(ordinal, data, size);
}

std::optional<int32_t> ProgramLibrary::callLoaded(int32_t ordinal, void* data, int32_t size) {
    const TPluginEntryProc entry = module_ ? platform::getProcByOrdinal(module_, ordinal) : nullptr;
    if (!entry) return std::nullopt;
    // An entry that never writes its result yields 0.
    int32_t result = 0;
    entry(ordinal, data, size, &result);
    return result;
}

} // namespace velmor
