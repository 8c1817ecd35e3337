#pragma once
// Loads libraries on a thread of its own and holds them until it ends, so that a later loadLibrary of the same path
// finds the library mapped, linked and initialised and only counts a reference. Mapping and linking the plug-ins is
// the longest step of a start; this lets it run beside the building of the window. Failures are left for the real
// load to report.

#include <string>
#include <thread>
#include <vector>

namespace velmor::platform {

struct Module;

class ModulePrefetch {
public:
    explicit ModulePrefetch(std::vector<std::string> absolutePaths);
    // Waits for the thread, then gives back its references: what nobody else loaded meanwhile is unloaded.
    ~ModulePrefetch();

    ModulePrefetch(const ModulePrefetch&) = delete;
    ModulePrefetch& operator=(const ModulePrefetch&) = delete;

private:
    std::vector<Module*> modules_;
    std::thread thread_;
};

} // namespace velmor::platform
