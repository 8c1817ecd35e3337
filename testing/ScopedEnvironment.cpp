/*
 * Records each variable's value, or its absence, before every change, and replays the records
 * newest first on destruction.
 */
#include "ScopedEnvironment.h"

#include <cstdlib>

namespace velmor::test {

ScopedEnvironment::~ScopedEnvironment() {
    // Going newest first means that for a variable set twice, the oldest record, its original
    // value, is applied last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void ScopedEnvironment::save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
    save(name);
    setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::unset(const std::string& name) {
    save(name);
    unsetenv(name.c_str());
}

} // namespace velmor::test
