/*
 * Finds the library that holds this code by asking the platform about an address inside it.
 */
#include "OwnModule.h"

#include "Module.h"

namespace velmor::sdk {

std::string ownModulePath() { return platform::modulePathOf(reinterpret_cast<const void*>(&ownModulePath)); }

std::string ownModuleFileName() {
    const std::string path = ownModulePath();
    // Without a slash npos + 1 is 0, so the whole path is kept.
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace velmor::sdk
