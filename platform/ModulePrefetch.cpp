/*
 * Loads a list of libraries quietly on a background thread and keeps their references until
 * destruction.
 */
#include "ModulePrefetch.h"

#include "Module.h"

namespace velmor::platform {

ModulePrefetch::ModulePrefetch(std::vector<std::string> absolutePaths)
    : thread_([this, paths = std::move(absolutePaths)] {
          for (const std::string& path : paths)
              if (Module* module = loadLibrary(path, LoadReport::Quiet)) modules_.push_back(module);
      }) {}

ModulePrefetch::~ModulePrefetch() {
    // Join before touching modules_, since the thread pushes into it until it ends.
    thread_.join();
    for (Module* module : modules_) freeLibrary(module);
}

} // namespace velmor::platform
