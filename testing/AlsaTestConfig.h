#pragma once
// ALSA set up for tests: a configuration file with a tap PCM that writes every played byte to a file and one that
// captures from a file, loaded after the system's own through ALSA_CONFIG_PATH. Must run before the process first
// touches ALSA, which reads its configuration once.

#include <string>

namespace velmor::wavetest {

struct AlsaTestConfig {
    std::string folder;      // private folder holding the files below
    std::string tapFile;     // what "velmortap" played
    std::string captureFile; // what "velmortapin" captures (write it before opening)
    static constexpr const char* kTapName = "Velmor test tap";
    static constexpr const char* kTapPcm = "velmortap";
    static constexpr const char* kCapturePcm = "velmortapin";
};

// Writes the configuration into a new private folder, removed when the process ends, and points ALSA at it.
AlsaTestConfig InstallAlsaTestConfig();

// Empty when ALSA's "null" PCM, the slave of the capture PCM, opens for capture; otherwise why not. It reads from
// /dev/full, which a fresh machine or a container may lack: capture tests skip with this reason there.
std::string NullCaptureProblem();

} // namespace velmor::wavetest
