/*
 * Thin wrappers over CPUID, the scheduler's affinity calls, sysconf and kernel text files. Masks
 * hold processors 0..63 only: higher processors are dropped when read and cannot be set.
 */
#include "Cpu.h"

#include "FileOps.h"

#include <sched.h>
#include <unistd.h>

#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace velmor::platform {

bool cpuid(uint32_t leaf, uint32_t subleaf, CpuidRegisters& out) {
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid_count returns 0 when the leaf is above the highest leaf the processor reports.
    return __get_cpuid_count(leaf, subleaf, &out.eax, &out.ebx, &out.ecx, &out.edx) != 0;
#else
    (void)leaf;
    (void)subleaf;
    out = {};
    return false;
#endif
}

std::optional<uint64_t> threadAffinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        if (CPU_ISSET(i, &set)) mask |= uint64_t{1} << i;
    return mask;
}

bool setThreadAffinity(uint64_t mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < 64; ++i)
        if (mask & (uint64_t{1} << i)) CPU_SET(i, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// "0-3,5,7-8"
std::optional<uint64_t> onlineProcessors() {
    std::string text;
    if (readFile("/sys/devices/system/cpu/online", text, 4096) != ReadResult::Ok) return std::nullopt;
    uint64_t mask = 0;
    size_t at = 0;
    // Parses comma-separated numbers and ranges up to the first newline; e.g. "0-3,5\n" sets bits
    // 0..3 and 5, giving mask 0x2F. A part that is not a number empties the whole result, and
    // numbers from 64 up are skipped.
    while (at < text.size() && text[at] != '\n') {
        size_t end = text.find_first_of(",\n", at);
        if (end == std::string::npos) end = text.size();
        std::string range = text.substr(at, end - at);
        size_t dash = range.find('-');
        int first = 0, last = 0;
        try {
            first = std::stoi(range.substr(0, dash));
            last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        } catch (...) { return std::nullopt; }
        for (int i = first; i <= last && i < 64; ++i) mask |= uint64_t{1} << i;
        at = end < text.size() && text[end] == ',' ? end + 1 : text.size();
    }
    return mask;
}

int processorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    // Never below 1, even when sysconf fails.
    return n > 0 ? static_cast<int>(n) : 1;
}

void yieldProcessor() { sched_yield(); }

std::string machineText(MachineText which) {
    // Any value other than MemInfo and CpuInfo reads the cpufreq maximum.
    const char* path = which == MachineText::MemInfo   ? "/proc/meminfo"
                       : which == MachineText::CpuInfo ? "/proc/cpuinfo"
                                                       : "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
    std::string text;
    return readFile(path, text, 1 << 20) == ReadResult::Ok ? text : std::string();
}

} // namespace velmor::platform
