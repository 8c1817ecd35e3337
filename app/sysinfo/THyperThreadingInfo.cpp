/*
 * Fills THyperThreadingInfo from CPUID leaf 1, the affinity masks, and the APIC ID read on each
 * processor of the process mask.
 */
#include "THyperThreadingInfo.h"

namespace velmor {

THyperThreadingInfo detectHyperThreading(SystemFacts& facts) {
    THyperThreadingInfo ht;
    auto leaf1 = facts.cpuid(1);
    ht.HTCapable = leaf1 && (leaf1->edx & (1u << 28));
    ht.PhysicalCount = facts.processorCount();
    ht.Status = 4;
    if (!ht.HTCapable) {
        ht.LogicalPerPackage = 1;
        ht.Status = 0;
        return ht;
    }
    ht.Status = -1;
    ht.LogicalPerPackage = static_cast<int>((leaf1->ebx >> 16) & 0xFF);
    if (ht.LogicalPerPackage < 1) {
        ht.Status = 4;
        return ht;
    }
    ht.Mask = 0xFF;
    ht.Shift = 0;
    // Mask clears one low bit per doubling up to the logical count: 2 gives 0xFE and Shift 1,
    // while 3 or 4 give 0xFC and Shift 2.
    for (int i = 1; i < ht.LogicalPerPackage; i *= 2) {
        ht.Mask = static_cast<uint8_t>(ht.Mask << 1);
        ++ht.Shift;
    }
    auto process = facts.processAffinity();
    auto system = facts.systemAffinity();
    if (!process || !system || *process != *system) {
        ht.PhysicalCount = -1;
        ht.Status = 4;
        return ht;
    }
    bool inUse = false;
    // bit != 0 ends the walk after bit 63, and bit <= *process stops past the highest set bit;
    // processors that refuse the binding are skipped.
    for (uint64_t bit = 1; bit != 0 && bit <= *process; bit <<= 1) {
        if (!(bit & *process) || !facts.bindTo(bit)) continue;
        facts.yield();
        auto r = facts.cpuid(1);
        ht.APICID = r ? static_cast<uint8_t>(r->ebx >> 24) : 0;
        ht.LogicalID = static_cast<uint8_t>(ht.APICID & static_cast<uint8_t>(~ht.Mask));
        ht.PackageID = static_cast<uint8_t>(ht.APICID >> ht.Shift);
        // Any nonzero logical ID shows that a second logical processor of a package runs; for
        // example, APIC ID 1 with Mask 0xFE gives LogicalID 1.
        if (ht.LogicalID != 0) inUse = true;
    }
    facts.bindTo(*process);
    if (ht.LogicalPerPackage == 1) {
        ht.Status = 2;
    } else if (inUse) {
        ht.PhysicalCount /= ht.LogicalPerPackage;
        ht.Status = 1;
    } else {
        ht.Status = 3;
    }
    return ht;
}

const char* hyperThreadingStatusText(int status) {
    switch (status) {
    case 0:
        return "不支持";
    case 1:
        return "已启用";
    case 2:
        return "被禁止";
    case 3:
        return "支持但未启用";
    case 4:
        return "无法检测";
    case -1:
        return "未知";
    default:
        return "否";
    }
}

} // namespace velmor
