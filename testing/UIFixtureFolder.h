#pragma once
// A private PlugIn folder holding the menu and dispatch fixtures (CodecA, CodecB, CodecC, Effects24: slots 1, 2, 3
// and 4..27 in loading order), and the call log they write. The fixtures' answers are set through setVariable
// (VELMOR_UI_FIXTURE_RESULT: the result code they give; VELMOR_UI_FIXTURE_FAIL: the libraries that give 1)
// and undone when it goes.

#include "PlugInTestFolder.h"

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
};

} // namespace velmor::test
