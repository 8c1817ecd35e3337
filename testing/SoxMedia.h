#pragma once
// Test media made at test time with sox: WAV files of a chosen rate, channel count, sample size, length and signal,
// RIFF INFO tags added behind the samples, and the samples of a file as sox itself reads them. 8-bit samples are
// unsigned, wider ones signed; 8- and 16-bit mono and stereo files get the canonical 44-byte header (others sox's
// extensible one). A sox run that fails is a test failure at the call (the file is then missing or short).

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmor::test {

struct WaveSpec {
    int rate = 8000;
    int channels = 1;
    int bits = 16;
    int frames = 8000;
    std::string signal = "sine"; // a sox synth type; channel i sounds at 440 + 220 i Hz
};

void makeWave(const std::filesystem::path& file, const WaveSpec& spec);

using InfoTags = std::vector<std::pair<std::string, std::string>>; // INFO id, text

// Adds a LIST INFO chunk behind the samples (sox writes none into WAV files) and mends the RIFF size; no tags, no
// chunk.
void appendInfoTags(const std::filesystem::path& file, const InfoTags& tags);

// The samples of a WAV file as sox reads them, headerless in the file's own encoding.
std::string soxSamples(const std::filesystem::path& wav);

} // namespace velmor::test
