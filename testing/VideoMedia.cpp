/*
 * Makes test videos by splitting gst-launch pipeline strings into words, putting the target path
 * in place of OUT, and running them through GstLaunch. Every file goes into one function-local
 * static TestFolder, made on first use and removed at program exit. videoFile caches one path per
 * kind, and the AviS24 recipe reads the raw samples that videoS24Samples writes first.
 */
#include "VideoMedia.h"

#include "GstTesting.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace velmor::test {

namespace fs = std::filesystem;

namespace {

TestFolder& folder() {
    static TestFolder f("video-media");
    return f;
}

// Splits on runs of whitespace with no quoting, so each pipeline word, paths included, must be
// free of spaces.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// 75 buffers at 25 frames a second give 3 seconds of picture. The sound's 129 buffers of 1024
// samples give the 132096 frames of kVideoSoundFrames, just under 3 seconds at 44100 Hz.
const std::string kVideo = "videotestsrc num-buffers=75 ! video/x-raw,width=160,height=120,framerate=25/1";
const std::string kSound = "audiotestsrc num-buffers=129 samplesperbuffer=1024 wave=white-noise volume=0.5 ! "
                           "audio/x-raw,rate=44100,channels=2";

struct Recipe {
    const char* name;
    std::string pipeline; // "OUT" stands for the file
};

Recipe recipeOf(VideoKind kind) {
    switch (kind) {
    case VideoKind::Avi:
        return {"sound.avi", kVideo + " ! jpegenc ! avimux name=m ! filesink location=OUT " + kSound +
                                 " ! lamemp3enc bitrate=192 ! m."};
    case VideoKind::Mpg:
        return {"sound.mpg", kVideo +
                                 " ! mpeg2enc format=3 ! mpegvideoparse ! queue ! mpegpsmux name=m ! "
                                 "filesink location=OUT " +
                                 kSound + " ! twolamemp2enc bitrate=256 ! mpegaudioparse ! queue ! m."};
    case VideoKind::Wmv:
        return {"sound.wmv", kVideo + " ! videoconvert ! avenc_wmv2 ! asfmux name=m ! filesink location=OUT " + kSound +
                                 " ! audioconvert ! avenc_wmav2 bitrate=192000 ! m."};
    case VideoKind::AviWithoutSound:
        return {"silent.avi", kVideo + " ! jpegenc ! avimux ! filesink location=OUT"};
    case VideoKind::AviAc3Surround:
        return {"surround.avi",
                kVideo +
                    " ! jpegenc ! avimux name=m ! filesink location=OUT "
                    "audiotestsrc num-buffers=129 samplesperbuffer=1024 wave=white-noise volume=0.5 ! "
                    "audio/x-raw,rate=44100,channels=6,channel-mask=(bitmask)0x3f ! audioconvert ! avenc_ac3 ! m."};
    case VideoKind::AviS24:
        // Building this recipe calls videoS24Samples, so the first AviS24 request also makes the
        // raw samples before the pipeline runs.
        return {"s24.avi", kVideo + " ! jpegenc ! avimux name=m ! filesink location=OUT filesrc location=" +
                               videoS24Samples().string() +
                               " ! rawaudioparse format=pcm pcm-format=s24le sample-rate=44100 num-channels=2 ! m."};
    case VideoKind::SoundOnly:
        return {"soundonly.avi", kSound + " ! lamemp3enc ! avimux ! filesink location=OUT"};
    }
    return {};
}

bool make(const fs::path& file, const std::string& pipeline) {
    std::vector<std::string> argv;
    for (std::string w : words(pipeline)) {
        if (w == "location=OUT") w = "location=" + file.string();
        argv.push_back(w);
    }
    std::string errors;
    const bool ok = GstLaunch(argv, &errors);
    EXPECT_TRUE(ok) << errors;
    if (!ok) fs::remove(file);
    return ok;
}

} // namespace

fs::path videoS24Samples() {
    // The lambda runs once per program even when make fails, so a failure is not retried.
    static const fs::path samples = [] {
        const fs::path f = folder() / "s24.raw";
        make(f, "audiotestsrc num-buffers=129 samplesperbuffer=1024 wave=white-noise volume=0.5 ! "
                "audio/x-raw,format=S24LE,rate=44100,channels=2 ! filesink location=OUT");
        return f;
    }();
    return samples;
}

fs::path videoFile(VideoKind kind) {
    static std::map<VideoKind, fs::path> made;
    if (auto it = made.find(kind); it != made.end()) return it->second;
    const Recipe recipe = recipeOf(kind);
    const fs::path file = folder() / recipe.name;
    make(file, recipe.pipeline);
    // The path is cached even when making failed, so later calls for that kind return the missing
    // file without trying again.
    made[kind] = file;
    return file;
}

bool makeLongAvi(const fs::path& file, int seconds) {
    // seconds=3 gives 15 pictures at 5 a second and 30 sound buffers of 4410 samples, which is
    // 132300 samples or 3 seconds at 44100 Hz.
    return make(file, "videotestsrc num-buffers=" + std::to_string(seconds * 5) +
                          " ! video/x-raw,width=32,height=24,framerate=5/1 ! jpegenc ! avimux name=m ! "
                          "filesink location=OUT audiotestsrc num-buffers=" +
                          std::to_string(seconds * 10) +
                          " samplesperbuffer=4410 ! audio/x-raw,rate=44100,channels=2 ! lamemp3enc bitrate=128 ! m.");
}

std::string decodedSound(const fs::path& file) {
    // The decoded data is kept in the shared folder, named after the input's file name plus
    // .decoded.
    const fs::path raw = folder() / (file.filename().string() + ".decoded");
    std::string errors;
    const bool ok =
        GstLaunch({"uridecodebin", "uri=file://" + file.string(), "name=d", "d.", "!", "queue", "!", "audioconvert",
                   "!", "audioresample", "!", "audio/x-raw,format=S16LE,layout=interleaved,rate=44100,channels=2", "!",
                   "filesink", "location=" + raw.string()},
                  &errors);
    EXPECT_TRUE(ok) << errors;
    // On failure this returns the file's present content, which is empty if it was never written.
    return readFile(raw);
}

bool videoToolsPresent(std::string& missing) {
    const std::vector<std::string> absent = MissingGstElements(
        {"jpegenc", "avimux", "lamemp3enc", "mpeg2enc", "mpegpsmux", "twolamemp2enc", "avenc_wmv2", "avenc_wmav2",
         "asfmux", "avenc_ac3", "rawaudioparse", "asfdemux", "mpegpsdemux", "avdec_ac3"});
    // Only the first absent element is named in missing.
    if (absent.empty()) return true;
    missing = absent.front() + " is missing (gstreamer1.0-plugins-good, -bad, -ugly and gstreamer1.0-libav)";
    return false;
}

} // namespace velmor::test
