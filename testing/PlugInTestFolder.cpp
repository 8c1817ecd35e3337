/*
 * Builds the folder layout at construction. When a log variable is named, the log path is exported
 * through the scoped environment, so the variable's earlier value comes back when the object goes.
 */
#include "PlugInTestFolder.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velmor::test {

namespace fs = std::filesystem;

PlugInTestFolder::PlugInTestFolder(std::string_view tag, const std::string& logVariable)
    : folder_(tag), plugIn_(folder_ / "PlugIn") {
    fs::create_directory(plugIn_);
    fs::permissions(plugIn_, fs::perms(0755));
    if (logVariable.empty()) return;
    log_ = folder_ / "calls.log";
    environment_.set(logVariable, log_.string());
}

// Errors land in ec instead of being thrown; a failed copy skips the chmod, and either failure is
// reported without ending the test.
void PlugInTestFolder::addLibrary(const fs::path& library, const std::string& as) const {
    const fs::path target = plugIn_ / (as.empty() ? library.filename() : fs::path(as));
    std::error_code ec;
    fs::copy_file(library, target, ec);
    if (!ec) fs::permissions(target, fs::perms(0755), ec);
    if (ec) ADD_FAILURE() << "cannot copy " << library << " to " << target << ": " << ec.message();
}

void PlugInTestFolder::note(const std::string& line) const { appendLine(log_, line); }

std::vector<std::string> PlugInTestFolder::transcript() const { return readLines(log_); }

// Opening with trunc empties the log; the unnamed stream closes at once.
void PlugInTestFolder::clearLog() const { std::ofstream(log_, std::ios::trunc); }

} // namespace velmor::test
