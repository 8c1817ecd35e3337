#pragma once
// What the processor and the scheduler tell about themselves: CPUID registers (x86 only; elsewhere every leaf is
// refused), the calling thread's processor affinity over the first 64 processors, the online processors and the
// processor count. Used by the system information only; nothing here changes the machine but the calling thread's
// affinity, which the caller gives back.

#include <cstdint>
#include <optional>
#include <string>

namespace velmor::platform {

struct CpuidRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// False when the processor has no such leaf (or is not x86).
bool cpuid(uint32_t leaf, uint32_t subleaf, CpuidRegisters& out);

// The calling thread's affinity mask (processors 0..63); nothing when it cannot be read.
std::optional<uint64_t> threadAffinity();
bool setThreadAffinity(uint64_t mask);
// The processors the system has online (/sys/devices/system/cpu/online), processors 0..63.
std::optional<uint64_t> onlineProcessors();
int processorCount();

// The kernel's own texts about the machine; empty when unreadable.
enum class MachineText {
    MemInfo,        // /proc/meminfo
    CpuInfo,        // /proc/cpuinfo
    MaxFrequencyKHz // the first processor's highest frequency, from cpufreq
};
std::string machineText(MachineText which);
void yieldProcessor();

} // namespace velmor::platform
