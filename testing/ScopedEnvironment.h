#pragma once
// Environment variables changed for one scope: every variable set or unset through the object gets its earlier
// value, or its absence, back when the object goes (in reverse order, so a variable changed twice ends as it began).
// Like the environment itself, not for tests that change it from several threads.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmor::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    void save(const std::string& name);
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace velmor::test
