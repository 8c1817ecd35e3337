/*
 * Builds the system information's label texts, keyed by label name. It starts from fixed defaults,
 * then overwrites them from describeCpu's result. Only Intel processors trigger hyper-threading
 * detection and the package counts, and only AMD processors read the extended MMX and 3DNow bits.
 * The memory, page-file and free-memory texts come last, from the kernel's memory text.
 */
#include "SysInfoTexts.h"

#include "CpuDescription.h"
#include "THyperThreadingInfo.h"

#include <cstdio>
#include <sstream>

namespace velmor {

namespace {

// Eight uppercase hex digits, zero-padded: 0x178BFBFF gives "178BFBFF".
std::string hex8(uint32_t v) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// kB figures of the kernel's memory text by name; missing ones read 0.
uint64_t meminfo(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Matches name plus ':' at the line start, so "MemTotal" cannot match a longer name;
        // stoull skips the spaces and stops at " kB", so "MemTotal:  16314044 kB" gives 16314044.
        if (line.rfind(name + ":", 0) != 0) continue;
        try {
            return std::stoull(line.substr(name.size() + 1));
        } catch (...) { return 0; }
    }
    return 0;
}

} // namespace

std::map<std::string, std::string> systemInfoTexts(SystemFacts& facts) {
    // Defaults for the labels that only the vendor branches set; a processor that is neither Intel
    // nor AMD keeps "否" and counts of 1.
    std::map<std::string, std::string> t{
        {"LBMMX", "否"},           {"LB3DNOW", "否"},          {"LBKNI", "否"},
        {"LB64Bit", "否"},         {"LBHyperThreading", "否"}, {"LBPhysicalCPUCount", "1"},
        {"LBLogicalCPUCount", "1"}};
    CpuDescription cpu = describeCpu(facts);
    t["LBSpeed"] = std::to_string(cpu.FrequencyMHz) + " MHz";
    t["LBFamily"] = std::to_string(cpu.Family);
    t["LBMode"] = std::to_string(cpu.Model);
    t["LBStepping"] = std::to_string(cpu.Stepping);
    t["LBFeature"] = hex8(cpu.Features);
    t["LBExtendFeature"] = hex8(cpu.ExtendedFeatures);
    t["LBVendor"] = cpu.Manufacturer.substr(0, 10);
    t["LBCPUName"] = cpu.Name.substr(0, 48);
    t["LBCPUIDT"] = cpu.VendorId.substr(0, 12);
    t["LBMMX"] = cpu.MMX ? "是" : "否";
    // The level joins the prefix: SSE 2 gives "SSE2".
    t["LBKNI"] = cpu.SSE > 0 ? "SSE" + std::to_string(cpu.SSE) : "否";
    if (cpu.Vendor == CpuVendor::Intel) {
        t["LB64Bit"] = cpu.ExtendedFeatures & (1u << 29) ? "Intel EM64T" : "否";
        t["LB3DNOW"] = "否";
        THyperThreadingInfo ht = detectHyperThreading(facts);
        t["LBHyperThreading"] = hyperThreadingStatusText(ht.Status);
        t["LBPhysicalCPUCount"] = std::to_string(ht.PhysicalCount);
        t["LBLogicalCPUCount"] = std::to_string(ht.LogicalPerPackage);
    } else if (cpu.Vendor == CpuVendor::AMD) {
        // For AMD processors, extended bit 22 replaces the plain MMX answer.
        if (cpu.ExtendedFeatures & (1u << 22)) t["LBMMX"] = "AMD Extended MMX";
        t["LB64Bit"] = cpu.ExtendedFeatures & (1u << 29) ? "AMD x64" : "否";
        t["LB3DNOW"] = cpu.ExtendedFeatures & (1u << 30)   ? "Extended 3DNOW"
                       : cpu.ExtendedFeatures & (1u << 31) ? "3DNOW"
                                                           : "否";
    }
    std::string mem = facts.machineText(platform::MachineText::MemInfo);
    uint64_t total = meminfo(mem, "MemTotal");
    uint64_t available = meminfo(mem, "MemAvailable");
    // The page file in use: what the kernel has promised (commit charge).
    uint64_t committed = meminfo(mem, "Committed_AS");
    t["LBMemory"] = std::to_string(total) + "K";
    t["LBSwapFileSize"] = std::to_string(committed) + "K";
    // Used share in percent, with available clamped to total. For example, total 8000000 and
    // available 2000000 give 75, so LBFree reads "25%"; a total of 0 reads "100%".
    uint64_t load = total == 0 ? 0 : ((total - std::min(available, total)) * 100) / total;
    t["LBFree"] = std::to_string(100 - load) + "%";
    return t;
}

} // namespace velmor
