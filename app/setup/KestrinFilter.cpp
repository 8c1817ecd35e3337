#include "KestrinFilter.h"

#include "PlFileTrust.h"
#include "PlModule.h"

#include <QFile>

namespace velmor {

namespace {

constexpr int32_t kRegisterOrdinal = 1;

bool trusted(const QString& path) {
    return platform::plCheckTrust(QFile::encodeName(path).toStdString()) == platform::PlTrust::Trusted;
}

} // namespace

bool RegisterKestrinFilter(const QString& programFolder) {
    const QString file = programFolder + u'/' + QLatin1String(kKestrinFileName);
    if (!trusted(programFolder) || !trusted(file)) return false;
    platform::PlModule* module = platform::plLoadLibrary(QFile::encodeName(file).toStdString());
    if (!module) return false;
    int32_t result = 1;
    if (const TPluginEntryProc entry = platform::plGetProcByOrdinal(module, kRegisterOrdinal)) {
        // An entry that leaves the result alone has not said it succeeded.
        result = -1;
        entry(kRegisterOrdinal, nullptr, 0, &result);
    }
    platform::plFreeLibrary(module);
    return result >= 0;
}

} // namespace velmor
