/*
 * Turns the processor's CPUID answers, read through SystemFacts, into a CpuDescription. Leaf 0
 * gives the vendor text and the highest standard leaf, and leaf 1 gives family, model, stepping,
 * the feature word and the MMX/SSE level. Leaves 0x80000001 to 0x80000004 give the extended
 * feature word and the brand text, each read only when leaf 0x80000000 reports them. The frequency
 * comes last, from leaf 0x16 or from the kernel's texts. Without leaf 0 the defaults are returned
 * unchanged.
 */
#include "CpuDescription.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace velmor {

namespace {

// The register's four bytes in memory order; read as EBX, EDX, ECX, leaf 0 spells a 12-character
// vendor text such as "GenuineIntel".
std::string registerText(uint32_t value) {
    char text[4];
    std::memcpy(text, &value, 4);
    return std::string(text, 4);
}

// Cuts at the first NUL, then strips spaces at both ends; a text of only spaces gives an empty
// string.
std::string trimmed(std::string s) {
    s.erase(std::find(s.begin(), s.end(), '\0'), s.end());
    size_t first = s.find_first_not_of(' ');
    size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Leaf 0x16 when the processor tells, else the kernel's maximum frequency, else its processor text.
uint32_t frequency(SystemFacts& facts, uint32_t maxLeaf) {
    // EAX's low 16 bits hold the base frequency in MHz; zero means the processor gives none, so
    // the next source is tried.
    if (maxLeaf >= 0x16)
        if (auto r = facts.cpuid(0x16); r && (r->eax & 0xFFFF) != 0) return r->eax & 0xFFFF;
    std::string khz = facts.machineText(platform::MachineText::MaxFrequencyKHz);
    if (!khz.empty()) {
        try {
            // kHz to MHz by integer division: "3600000" gives 3600. A text that does not parse
            // falls through to the processor text.
            return static_cast<uint32_t>(std::stoull(khz) / 1000);
        } catch (...) {}
    }
    std::istringstream info(facts.machineText(platform::MachineText::CpuInfo));
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("cpu MHz", 0) != 0) continue;
        size_t colon = line.find(':');
        try {
            // Only the first "cpu MHz" line counts, rounded to the nearest MHz: "cpu MHz :
            // 1799.998" gives 1800.
            return colon == std::string::npos ? 0 : static_cast<uint32_t>(std::stod(line.substr(colon + 1)) + 0.5);
        } catch (...) { return 0; }
    }
    return 0;
}

} // namespace

CpuDescription describeCpu(SystemFacts& facts) {
    CpuDescription d;
    auto leaf0 = facts.cpuid(0);
    if (!leaf0) return d;
    d.VendorId = registerText(leaf0->ebx) + registerText(leaf0->edx) + registerText(leaf0->ecx);
    if (d.VendorId == "GenuineIntel") {
        d.Vendor = CpuVendor::Intel;
        d.Manufacturer = "Intel";
    } else if (d.VendorId == "AuthenticAMD") {
        d.Vendor = CpuVendor::AMD;
        d.Manufacturer = "AMD";
    } else {
        d.Manufacturer = trimmed(d.VendorId).substr(0, 10);
    }
    if (auto leaf1 = facts.cpuid(1)) {
        uint32_t baseFamily = (leaf1->eax >> 8) & 0xF;
        uint32_t baseModel = (leaf1->eax >> 4) & 0xF;
        d.Stepping = leaf1->eax & 0xF;
        // Extended family is added only for base family 0xF, and extended model only for 0x6 or
        // 0xF. For example, EAX 0x00A20F10 gives family 0xF+0x0A=25, model 0x1|(0x2<<4)=33 and
        // stepping 0.
        d.Family = baseFamily == 0xF ? baseFamily + ((leaf1->eax >> 20) & 0xFF) : baseFamily;
        d.Model = baseFamily == 0x6 || baseFamily == 0xF ? baseModel | (((leaf1->eax >> 16) & 0xF) << 4) : baseModel;
        d.Features = leaf1->edx;
        d.MMX = leaf1->edx & (1u << 23);
        // The highest level wins: ECX bit 19 or 20 gives 4, ECX bit 0 gives 3, EDX bit 26 gives 2
        // and EDX bit 25 gives 1.
        if (leaf1->ecx & ((1u << 19) | (1u << 20)))
            d.SSE = 4;
        else if (leaf1->ecx & 1u)
            d.SSE = 3;
        else if (leaf1->edx & (1u << 26))
            d.SSE = 2;
        else if (leaf1->edx & (1u << 25))
            d.SSE = 1;
    }
    auto extended = facts.cpuid(0x80000000);
    // With no extended leaf this is 0, and both blocks below are skipped.
    uint32_t maxExtended = extended ? extended->eax : 0;
    if (maxExtended >= 0x80000001)
        if (auto r = facts.cpuid(0x80000001)) d.ExtendedFeatures = r->edx;
    if (maxExtended >= 0x80000004) {
        std::string name;
        // Three leaves of 16 bytes each make the 48-character brand text; a leaf that does not
        // answer is just left out.
        for (uint32_t leaf = 0x80000002; leaf <= 0x80000004; ++leaf)
            if (auto r = facts.cpuid(leaf))
                name += registerText(r->eax) + registerText(r->ebx) + registerText(r->ecx) + registerText(r->edx);
        d.Name = trimmed(name).substr(0, 48);
    }
    // Leaf 0's EAX is the highest standard leaf, which decides whether leaf 0x16 is asked.
    d.FrequencyMHz = frequency(facts, leaf0->eax);
    return d;
}

} // namespace velmor
