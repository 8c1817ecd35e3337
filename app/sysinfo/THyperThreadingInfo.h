#pragma once
// Whether an Intel processor runs with hyper-threading: the capability bit, the logical processors per package and,
// by binding the thread to each processor in turn and reading its APIC ID, whether a second logical processor is in
// use. The thread's affinity is given back afterwards, whatever was found.

#include "SystemFacts.h"

#include <cstdint>

namespace velmor {

struct THyperThreadingInfo {
    bool HTCapable = false;
    int LogicalPerPackage = 0;
    int PhysicalCount = 0;
    // 0 not capable, 1 enabled, 2 disabled, 3 supported but not enabled, 4 cannot detect, -1 not determined.
    int Status = 4;
    uint8_t APICID = 0, LogicalID = 0, PackageID = 0;
    uint8_t Mask = 0xFF;
    int Shift = 0;
};

THyperThreadingInfo detectHyperThreading(SystemFacts& facts);

// "不支持", "已启用", ... for a status; "否" for any other value.
const char* hyperThreadingStatusText(int status);

} // namespace velmor
