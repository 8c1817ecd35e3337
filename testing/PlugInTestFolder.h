#pragma once
// A private program folder for plug-in tests: a PlugIn folder inside (mode 0755, as the loader's trust check wants)
// holding copies of chosen plug-in libraries, each a file of its own so that it reports its own name, and a call
// log that fixture plug-ins append to, its path put into the environment variable they read, and any other
// variables the fixtures read (their answers, their failures). When the object goes those variables get their
// earlier values back and the folder is removed. A library that cannot be copied fails the test at the call.

#include "ScopedEnvironment.h"
#include "TestFolder.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::test {

class PlugInTestFolder {
public:
    // logVariable empty: no call log.
    explicit PlugInTestFolder(std::string_view tag, const std::string& logVariable = {});

    const std::filesystem::path& root() const { return folder_.path(); }
    const std::filesystem::path& plugIn() const { return plugIn_; }
    // Copies library into the PlugIn folder, under the name as (default: its own), mode 0755.
    void addLibrary(const std::filesystem::path& library, const std::string& as = {}) const;

    const std::filesystem::path& log() const { return log_; }
    void note(const std::string& line) const;
    std::vector<std::string> transcript() const;
    void clearLog() const;

    // Sets a variable the fixtures read, for as long as the folder lives.
    void setVariable(const std::string& name, const std::string& value) { environment_.set(name, value); }

private:
    TestFolder folder_;
    std::filesystem::path plugIn_, log_;
    ScopedEnvironment environment_;
};

} // namespace velmor::test
