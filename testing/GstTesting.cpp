/*
 * Sets up GStreamer for tests and makes test media. PrepareGstForTests supplies default registry
 * and sink variables, and each helper that starts GStreamer tools calls it first. Child processes
 * come from runProcess or run; MakeMp3 feeds lame a raw sine file written beside the target and
 * removes it afterwards, MakeMp2 builds a gst-launch pipeline, and MakeMp1 writes fixed frames
 * directly. AddKestrin copies the built library into a folder and fails the test through gtest
 * assertions.
 */
#include "GstTesting.h"

#include "TestFiles.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace velmor::test {

namespace fs = std::filesystem;

namespace {

// Passing 0 as the overwrite argument keeps any value the caller already set.
void setDefault(const char* name, const std::string& value) { setenv(name, value.c_str(), 0); }

std::string sine(int rate, int channels, int64_t frames) {
    std::string pcm;
    pcm.reserve(size_t(frames * channels * 2));
    for (int64_t i = 0; i < frames; ++i) {
        // A tone that rises through the file, so that a position in it can be recognised.
        const double t = double(i) / rate;
        // The result is a half-scale sweep from 300 Hz rising with time. The second and later
        // channels are scaled to 0.8 of the first, so swapped channels can be detected.
        const double v = 0.5 * std::sin(2 * M_PI * (300 + 100 * t) * t);
        for (int c = 0; c < channels; ++c) {
            const int16_t s = int16_t(std::lround(v * 32767 * (c == 0 ? 1.0 : 0.8)));
            pcm.append(reinterpret_cast<const char*>(&s), 2);
        }
    }
    return pcm;
}

} // namespace

void PrepareGstForTests() {
    setDefault("GST_REGISTRY_1_0", VELMOR_GST_REGISTRY);
    setDefault("GST_REGISTRY", VELMOR_GST_REGISTRY);
    setDefault("VELMOR_AUDIO_SINK", "fakesink sync=true");
}

std::vector<std::string> MissingGstElements(const std::vector<std::string>& names) {
    PrepareGstForTests();
    std::vector<std::string> missing;
    for (const std::string& name : names)
        if (!runProcess({"gst-inspect-1.0", "--exists", name}).ok()) missing.push_back(name);
    return missing;
}

fs::path KestrinLibrary() { return VELMOR_KESTRIN_LIBRARY; }

void AddKestrin(const fs::path& folder) {
    const fs::path target = folder / "Kestrin.so";
    std::error_code error;
    fs::copy_file(KestrinLibrary(), target, fs::copy_options::overwrite_existing, error);
    // ASSERT_FALSE returns from this function on failure, so the permissions are set only on a
    // copied file.
    ASSERT_FALSE(error) << "cannot copy " << KestrinLibrary() << ": " << error.message();
    fs::permissions(target, fs::perms(0755), error);
    ASSERT_FALSE(error) << error.message();
}

bool GstLaunch(const std::vector<std::string>& words, std::string* errors) {
    PrepareGstForTests();
    std::vector<std::string> argv{"gst-launch-1.0", "-q"};
    argv.insert(argv.end(), words.begin(), words.end());
    const ProcessResult r = runProcess(argv);
    // Error output comes first, followed by standard output.
    if (errors) *errors = r.errors.toStdString() + r.output.toStdString();
    return r.ok();
}

bool MakeMp3(const fs::path& file, int rate, int channels, double seconds, const std::vector<std::string>& lameWords,
             std::string* pcm) {
    const std::string samples = sine(rate, channels, int64_t(std::llround(seconds * rate)));
    const fs::path raw = file.string() + ".raw";
    writeFile(raw, samples);
    std::vector<std::string> argv{"lame",
                                  "--quiet",
                                  "-r",
                                  "-s",
                                  std::to_string(rate / 1000.0),
                                  "--bitwidth",
                                  "16",
                                  "--signed",
                                  "--little-endian",
                                  "-m",
                                  channels == 1 ? "m" : "j",
                                  "-b",
                                  "128"};
    // Caller words go before the input and output paths, so they can add or override options.
    argv.insert(argv.end(), lameWords.begin(), lameWords.end());
    argv.push_back(raw.string());
    argv.push_back(file.string());
    const bool ok = run(argv);
    // The raw file is removed even when lame fails, and pcm is filled either way.
    fs::remove(raw);
    if (pcm) *pcm = samples;
    return ok;
}

bool MakeMp2(const fs::path& file, int rate, int channels, double seconds) {
    // Each buffer holds 1152 samples. For example, 1 s at 44100 gives 38.28, rounded to 38 buffers
    // (43776 frames), so the length is close to but not exactly seconds.
    const int buffers = int(std::lround(seconds * rate / 1152));
    return GstLaunch({"audiotestsrc", "num-buffers=" + std::to_string(buffers), "samplesperbuffer=1152", "!",
                      "audio/x-raw,format=S16LE,rate=" + std::to_string(rate) + ",channels=" + std::to_string(channels),
                      "!", "twolamemp2enc", "!", "filesink", "location=" + file.string()});
}

void MakeMp1(const fs::path& file, int frames) {
    std::string frame(136, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFF);
    frame[2] = char(0x40);
    frame[3] = char(0xC0);
    std::string bytes;
    // The same frame is repeated frames times; its body stays zero.
    for (int i = 0; i < frames; ++i) bytes += frame;
    writeFile(file, bytes);
}

} // namespace velmor::test
