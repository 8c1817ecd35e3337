#pragma once
// The processor as the system information shows it, read from CPUID: vendor, family, model, stepping, the two
// feature words, names, MMX, SSE level and frequency. A processor without CPUID (not x86) gives an Other vendor with
// empty texts and zeros.

#include "SystemFacts.h"

#include <cstdint>
#include <string>

namespace velmor {

enum class CpuVendor { Intel, AMD, Other };

struct CpuDescription {
    CpuVendor Vendor = CpuVendor::Other;
    uint32_t Family = 0, Model = 0, Stepping = 0;
    uint32_t Features = 0;         // leaf 1, EDX
    uint32_t ExtendedFeatures = 0; // leaf 0x80000001, EDX
    std::string VendorId;          // 12 characters, "GenuineIntel"
    std::string Manufacturer;      // "Intel", "AMD", ...
    std::string Name;              // the brand text, at most 48 characters
    bool MMX = false;
    int SSE = 0; // 0 none, 1 SSE, 2 SSE2, 3 SSE3, 4 SSE4
    uint32_t FrequencyMHz = 0;
};

CpuDescription describeCpu(SystemFacts& facts);

} // namespace velmor
