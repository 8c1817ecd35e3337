/*
 * Builds a unique temporary folder with mkdtemp, holding a PlugIn folder with four fixture copies
 * and a call log. The log's path is published in VELMOR_UI_FIXTURE_LOG for the fixtures to write
 * to. Tests read the log with transcript(), add their own lines with note() and empty it with
 * clearLog(). The destructor unsets that variable and two other fixture variables, then removes
 * the whole tree.
 */
#pragma once
// A private PlugIn folder holding the menu and dispatch fixtures (CodecA, CodecB, CodecC, Effects24: slots 1, 2, 3
// and 4..27 in loading order), and the call log they write.

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmor::testing {

class UIFixtureFolder {
public:
    // Effects24 follows the three codecs, so its 24 entries take slots 4 to 27, for 27 slots in
    // all.
    static constexpr int kFirstEffectSlot = 4;
    static constexpr int kSlotCount = 27;

    UIFixtureFolder() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "velmor-ui-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself and returns that buffer.
        root_ = mkdtemp(pattern.data());
        plugIn_ = root_ / "PlugIn";
        fs::create_directory(plugIn_);
        // Neither group nor others may write the folder or the copies; the plug-in loading tests
        // show that such a folder is refused.
        fs::permissions(plugIn_, fs::perms(0755));
        for (const char* name : {"CodecA.so", "CodecB.so", "CodecC.so", "Effects24.so"}) {
            fs::copy_file(fs::path(VELMOR_UI_FIXTURE_DIR) / name, plugIn_ / name);
            fs::permissions(plugIn_ / name, fs::perms(0755));
        }
        log_ = root_ / "calls.log";
        setenv("VELMOR_UI_FIXTURE_LOG", log_.c_str(), 1);
    }
    ~UIFixtureFolder() {
        unsetenv("VELMOR_UI_FIXTURE_LOG");
        unsetenv("VELMOR_UI_FIXTURE_FAIL");
        unsetenv("VELMOR_UI_FIXTURE_RESULT");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string plugIn() const { return plugIn_.string(); }
    // Each note opens the log in append mode and closes it again, so its lines interleave with
    // what the fixtures append.
    void note(const std::string& line) const { std::ofstream(log_, std::ios::app) << line << '\n'; }
    std::vector<std::string> transcript() const {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Opening with trunc empties the log; a later transcript() then returns only newer lines.
    void clearLog() const { std::ofstream(log_, std::ios::trunc); }

private:
    std::filesystem::path root_, plugIn_, log_;
};

} // namespace velmor::testing
