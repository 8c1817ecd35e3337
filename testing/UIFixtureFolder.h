#pragma once
// A private PlugIn folder holding the menu and dispatch fixtures (CodecA, CodecB, CodecC, Effects24: slots 1, 2, 3
// and 4..27 in loading order), and the call log they write. The fixtures' answers set through the environment are
// cleared when it goes.

#include "PlugInTestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmor::test {

class UIFixtureFolder : public PlugInTestFolder {
public:
    static constexpr int kFirstEffectSlot = 4;
    static constexpr int kSlotCount = 27;

    // fixtures: the build folder of the fixture libraries.
    explicit UIFixtureFolder(const std::filesystem::path& fixtures) : PlugInTestFolder("ui", "VELMOR_UI_FIXTURE_LOG") {
        for (const char* name : {"CodecA.so", "CodecB.so", "CodecC.so", "Effects24.so"}) addLibrary(fixtures / name);
    }
    ~UIFixtureFolder() {
        unsetenv("VELMOR_UI_FIXTURE_FAIL");
        unsetenv("VELMOR_UI_FIXTURE_RESULT");
    }
};

} // namespace velmor::test
