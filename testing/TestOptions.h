#pragma once
// The options of a test, a screenshot program or a benchmark kept in one folder of its own: velmor.ini in it, the
// folder as the documents folder and as the system temporary folder, and a fixed amount of memory, so that nothing of
// the machine or the user's settings gets in. Header only: it links nothing a test does not link already.

#include "TOptions.h"
#include "TestFolder.h"

#include <QString>

#include <cstdint>

namespace velmor::test {

inline TOptionsEnvironment optionsIn(const TestFolder& folder, uint64_t memory = uint64_t(1) << 32) {
    TOptionsEnvironment e;
    const QString path = QString::fromStdString(folder.str());
    e.IniFileName = QString::fromStdString(folder.str("velmor.ini"));
    e.PersonalFolder = path;
    e.PhysicalMemory = [memory] { return memory; };
    e.SystemTempPath = [path] { return path; };
    return e;
}

} // namespace velmor::test
