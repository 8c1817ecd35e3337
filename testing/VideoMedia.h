#pragma once
// Video files made at test time with gst-launch-1.0, each a few seconds long, once per test program: MJPEG and MP3
// in AVI, MPEG-2 and MP2 in MPEG-PS, WMV2 and WMA2 in ASF, an AVI without sound, AC3 5.1 and S24LE PCM in AVI, and an
// AVI with sound only. The sound is white noise at 44100 Hz (stereo, six channels for the AC3 file), so that an
// offset shows in a correlation; the S24LE file's samples are kept beside it. Every kind has its video at 25 frames a
// second. A pipeline that fails is a test failure at the call and leaves the file missing.

#include <filesystem>
#include <string>

namespace velmor::test {

enum class VideoKind { Avi, Mpg, Wmv, AviWithoutSound, AviAc3Surround, AviS24, SoundOnly };

// The sound frames each file was made with (the decoded length may differ by the codec's padding).
inline constexpr int kVideoSoundFrames = 132096;
inline constexpr int kVideoSoundRate = 44100;

// The file of a kind, made on first use in a folder that lives as long as the test program.
std::filesystem::path videoFile(VideoKind kind);
// The S24LE samples of the AviS24 file, as they went in.
std::filesystem::path videoS24Samples();

// An AVI of the given length: small MJPEG pictures at 5 a second and a 440 Hz tone as 128 kbit/s MP3.
bool makeLongAvi(const std::filesystem::path& file, int seconds);

// The sound track of a file as a plain GStreamer pipeline decodes it: 16-bit stereo at 44100 Hz, headerless.
std::string decodedSound(const std::filesystem::path& file);

// True when every element the fixtures need exists; else the reason in missing.
bool videoToolsPresent(std::string& missing);

} // namespace velmor::test
