/*
 * Gives SystemFacts its real form, which forwards each question to the platform layer of this
 * machine.
 */
#include "SystemFacts.h"

namespace velmor {

namespace {

class RealSystemFacts : public SystemFacts {
public:
    // The platform call reports an unknown leaf with false, which becomes an empty optional.
    std::optional<platform::CpuidRegisters> cpuid(uint32_t leaf, uint32_t subleaf) override {
        platform::CpuidRegisters r;
        if (!platform::cpuid(leaf, subleaf, r)) return std::nullopt;
        return r;
    }
    std::optional<uint64_t> processAffinity() override { return platform::threadAffinity(); }
    std::optional<uint64_t> systemAffinity() override { return platform::onlineProcessors(); }
    bool bindTo(uint64_t mask) override { return platform::setThreadAffinity(mask); }
    void yield() override { platform::yieldProcessor(); }
    int processorCount() override { return platform::processorCount(); }
    std::string machineText(platform::MachineText which) override { return platform::machineText(which); }
};

} // namespace

// Each call builds a new, caller-owned instance.
std::unique_ptr<SystemFacts> SystemFacts::real() { return std::make_unique<RealSystemFacts>(); }

} // namespace velmor
