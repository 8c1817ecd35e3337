#pragma once
// GStreamer in tests: one registry file in the build tree for every test (a temporary HOME would make each test
// rescan all plug-ins), previews on a fakesink that keeps time instead of a sound card, Kestrin.so beside a test's
// program folder, and test media made with gst-launch-1.0.
//
// PrepareGstForTests sets the variables for the rest of the process and for the children it starts; call it before
// anything starts GStreamer (GStreamer reads them once). Variables already set by the caller stay.

#include <filesystem>
#include <string>
#include <vector>

namespace velmor::test {

void PrepareGstForTests();

// The factories among names that this machine lacks (asked through gst-inspect-1.0 with the test registry).
std::vector<std::string> MissingGstElements(const std::vector<std::string>& names);

// Copies the built Kestrin.so into folder (mode 0755), where a host program in that folder looks for it.
void AddKestrin(const std::filesystem::path& folder);
// The built Kestrin.so.
std::filesystem::path KestrinLibrary();

// Runs gst-launch-1.0 -q with the pipeline's words; success or the command and its errors.
bool GstLaunch(const std::vector<std::string>& words, std::string* errors = nullptr);

// A tone of the given length as MPEG audio: Layer III through lame (ID3v1 tags when given as lame's --tt/--ta/...
// words), Layer II through twolamemp2enc. 16-bit sine at rate with channels; the raw PCM is returned in pcm when
// asked for.
bool MakeMp3(const std::filesystem::path& file, int rate, int channels, double seconds,
             const std::vector<std::string>& lameWords = {}, std::string* pcm = nullptr);
bool MakeMp2(const std::filesystem::path& file, int rate, int channels, double seconds);
// Silent MPEG-1 Layer I frames (128 kbit/s, 44100 Hz, mono): Debian has no Layer I encoder.
void MakeMp1(const std::filesystem::path& file, int frames);

} // namespace velmor::test
