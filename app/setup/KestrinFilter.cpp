/*
 * Registers the Kestrin library by loading it from the program folder, calling its entry at
 * ordinal 1 once and unloading it. Both the folder and the file must pass the platform trust check
 * before anything is loaded.
 */
#include "KestrinFilter.h"

#include "FileTrust.h"
#include "Module.h"

#include <QFile>

namespace velmor {

namespace {

constexpr int32_t kRegisterOrdinal = 1;

bool trusted(const QString& path) {
    return platform::checkTrust(QFile::encodeName(path).toStdString()) == platform::Trust::Trusted;
}

} // namespace

bool RegisterKestrinFilter(const QString& programFolder) {
    const QString file = programFolder + u'/' + QLatin1String(kKestrinFileName);
    if (!trusted(programFolder) || !trusted(file)) return false;
    platform::Module* module = platform::loadLibrary(QFile::encodeName(file).toStdString());
    if (!module) return false;
    // A library without that entry keeps 1 and counts as registered.
    int32_t result = 1;
    if (const TPluginEntryProc entry = platform::getProcByOrdinal(module, kRegisterOrdinal)) {
        // An entry that leaves the result alone has not said it succeeded.
        result = -1;
        entry(kRegisterOrdinal, nullptr, 0, &result);
    }
    platform::freeLibrary(module);
    return result >= 0;
}

} // namespace velmor
