#pragma once
// What the effect benchmarks share: a process with offscreen windows that finds the build's programs, and the long
// document they time, a temporary file of 44.1 kHz 16-bit stereo noise. Header only.

#include "EffectTestHost.h"

#include <QtGlobal>

#include <cstdio>
#include <vector>

namespace velmor::test {

// Before the application is made: windows offscreen, and binDir as the program folder unless VELMOR_BIN_DIR names
// one.
inline void benchEnvironment(const char* binDir) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VELMOR_BIN_DIR")) qputenv("VELMOR_BIN_DIR", binDir);
}

// Opens minutes of noise as the host's document, says how large it is, and gives its bytes.
inline std::vector<uint8_t> openNoiseDocument(EffectTestHost& host, int minutes) {
    const size_t bytes = size_t(minutes) * 60 * 44100 * 4;
    std::printf("document: %d min, %.0f MB, temporary file\n", minutes, bytes / 1e6);
    std::vector<uint8_t> pcm = noiseBytes(bytes, 1);
    host.open(pcm, MakeWaveFormat(44100, 2, 16), false);
    return pcm;
}

} // namespace velmor::test
