#pragma once
// The machine facts the system information reads, behind one interface so that tests can play back recorded
// processors: CPUID leaves, processor affinity, the processor count and the kernel's texts on memory and
// processors.
// SystemFacts::real() asks this machine through the platform layer.

#include "Cpu.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmor {

class SystemFacts {
public:
    virtual ~SystemFacts() = default;

    // Nothing when the processor has no such leaf.
    virtual std::optional<platform::CpuidRegisters> cpuid(uint32_t leaf, uint32_t subleaf = 0) = 0;
    virtual std::optional<uint64_t> processAffinity() = 0;
    virtual std::optional<uint64_t> systemAffinity() = 0;
    // Binds the calling thread to mask; false when refused.
    virtual bool bindTo(uint64_t mask) = 0;
    virtual void yield() = 0;
    virtual int processorCount() = 0;
    // The kernel's texts about memory and processors; empty when unreadable.
    virtual std::string machineText(platform::MachineText which) = 0;

    static std::unique_ptr<SystemFacts> real();
};

} // namespace velmor
