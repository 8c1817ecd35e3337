#include "SystemFacts.h"

namespace velmor {

namespace {

class RealSystemFacts : public SystemFacts {
public:
    std::optional<platform::CpuidRegisters> cpuid(uint32_t leaf, uint32_t subleaf) override {
        platform::CpuidRegisters r;
        if (!platform::plCpuid(leaf, subleaf, r)) return std::nullopt;
        return r;
    }
    std::optional<uint64_t> processAffinity() override { return platform::plThreadAffinity(); }
    std::optional<uint64_t> systemAffinity() override { return platform::plOnlineProcessors(); }
    bool bindTo(uint64_t mask) override { return platform::plSetThreadAffinity(mask); }
    void yield() override { platform::plYieldProcessor(); }
    int processorCount() override { return platform::plProcessorCount(); }
    std::string machineText(platform::PlMachineText which) override { return platform::plMachineText(which); }
};

} // namespace

std::unique_ptr<SystemFacts> SystemFacts::real() { return std::make_unique<RealSystemFacts>(); }

} // namespace velmor
