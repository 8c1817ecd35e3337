#include "PlugInTestFolder.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace velmor::test {

namespace fs = std::filesystem;

PlugInTestFolder::PlugInTestFolder(std::string_view tag, std::string logVariable)
    : folder_(tag), plugIn_(folder_ / "PlugIn"), logVariable_(std::move(logVariable)) {
    fs::create_directory(plugIn_);
    fs::permissions(plugIn_, fs::perms(0755));
    if (logVariable_.empty()) return;
    log_ = folder_ / "calls.log";
    setenv(logVariable_.c_str(), log_.c_str(), 1);
}

PlugInTestFolder::~PlugInTestFolder() {
    if (!logVariable_.empty()) unsetenv(logVariable_.c_str());
}

void PlugInTestFolder::addLibrary(const fs::path& library, const std::string& as) const {
    const fs::path target = plugIn_ / (as.empty() ? library.filename() : fs::path(as));
    std::error_code ec;
    fs::copy_file(library, target, ec);
    if (!ec) fs::permissions(target, fs::perms(0755), ec);
    if (ec) ADD_FAILURE() << "cannot copy " << library << " to " << target << ": " << ec.message();
}

void PlugInTestFolder::note(const std::string& line) const { appendLine(log_, line); }

std::vector<std::string> PlugInTestFolder::transcript() const { return readLines(log_); }

void PlugInTestFolder::clearLog() const { std::ofstream(log_, std::ios::trunc); }

} // namespace velmor::test
