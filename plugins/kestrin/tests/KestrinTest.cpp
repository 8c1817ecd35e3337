// Kestrin.so through the module layer as the program and the plug-ins load it, and its dump sink in pipelines of
// its own against GStreamer's filesink.
#include "FileSizeLimit.h"
#include "GstTesting.h"
#include "Module.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace velmor;
using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

// Ordinals of the library's entry points as the module layer looks them up; pipelines can only
// name "kestrindump" once kRegisterDumpSink has run.
constexpr int32_t kRegisterServer = 1, kUnregisterServer = 2, kRegisterDumpSink = 3;

// Loads the library afresh for each call and frees it again afterwards. The entry found at the
// ordinal gets that same ordinal, plus the bytes of data, or null and 0 when data is empty. The
// answer is the entry's result, or 1 (with a failure recorded) when the library or the entry is
// missing.
int32_t callKestrin(int32_t ordinal, const std::string& data = {}) {
    platform::Module* module = platform::loadLibrary(KestrinLibrary().string());
    EXPECT_NE(module, nullptr);
    if (!module) return 1;
    const TPluginEntryProc entry = platform::getProcByOrdinal(module, ordinal);
    EXPECT_NE(entry, nullptr);
    int32_t result = 1;
    if (entry) entry(ordinal, data.empty() ? nullptr : const_cast<char*>(data.data()), int32_t(data.size()), &result);
    platform::freeLibrary(module);
    return result;
}

// ok is true only when the bus ended with EOS; error holds the text of a parse failure or of the
// first bus ERROR.
struct PipelineRun {
    bool ok = false;
    std::string error;
};

// Plays a pipeline to its end; the first error on the bus, if any.
PipelineRun play(const std::string& description) {
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &parseError);
    // gst_parse_launch can return an element together with an error, so both are released before
    // answering.
    if (parseError) {
        PipelineRun r{false, parseError->message};
        g_error_free(parseError);
        if (pipeline) gst_object_unref(pipeline);
        return r;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Waits with no timeout for the first EOS or ERROR, so a pipeline that neither ends nor fails
    // hangs the test here.
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* m =
        gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // The outcome rests on the message type alone; on ERROR the GError text is copied out before
    // the message is released.
    PipelineRun r{GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS, {}};
    if (!r.ok) {
        GError* error = nullptr;
        gst_message_parse_error(m, &error, nullptr);
        r.error = error->message;
        g_error_free(error);
    }
    gst_message_unref(m);
    gst_object_unref(bus);
    // Going to NULL before the last unref takes the sink down through PAUSED to READY, which is
    // where kestrindump writes out what it still holds and closes the file.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return r;
}

// The buffer count is appended after "num-buffers=". Each buffer is 1024 samples, which under
// kCaps (S16LE, 2 channels) is 1024 * 2 * 2 = 4096 bytes.
const std::string kTone = "audiotestsrc wave=sine freq=440 samplesperbuffer=1024 num-buffers=";
const std::string kCaps = " ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! ";

class Kestrin : public ::testing::Test {
protected:
    // Registration is process-wide, so it is done once for the whole suite, before any test builds
    // a pipeline.
    static void SetUpTestSuite() {
        PrepareGstForTests();
        ASSERT_EQ(callKestrin(kRegisterDumpSink), 0);
    }
    TestFolder folder{"kestrin"};
};

TEST_F(Kestrin, WritesEveryBufferAsFilesinkDoes) {
    // 0 buffers checks a run that sees only EOS and must leave an empty file. 37 buffers must come
    // to 37 * 4096 = 151552 bytes.
    for (int buffers : {0, 1, 37}) {
        SCOPED_TRACE(std::to_string(buffers) + " buffers");
        const std::string ours = folder.str("ours.raw"), theirs = folder.str("theirs.raw");
        const std::string tone = kTone + std::to_string(buffers) + kCaps;
        ASSERT_TRUE(play(tone + "kestrindump location=" + ours).ok);
        ASSERT_TRUE(play(tone + "filesink location=" + theirs).ok);
        EXPECT_EQ(fs::file_size(ours), size_t(buffers) * 1024 * 4);
        EXPECT_EQ(readFile(ours), readFile(theirs));
    }
}

TEST_F(Kestrin, TruncatesAnOldFileAndKeepsTheNegotiatedCaps) {
    const fs::path file = folder / "old.raw";
    // A 1 MiB file of 'x' that the sink must truncate: at the end only 3 buffers * 1024 samples *
    // 2 bytes (mono S16LE) = 6144 bytes may remain.
    writeFile(file, std::string(1 << 20, 'x'));
    GstElement* pipeline = gst_parse_launch((kTone +
                                             "3 ! audio/x-raw,format=S16LE,rate=22050,channels=1 ! "
                                             "kestrindump name=dump location=" +
                                             file.string())
                                                .c_str(),
                                            nullptr);
    ASSERT_NE(pipeline, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_message_unref(
        gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    // The caps are read only after the pipeline went to NULL, so the property must keep the
    // negotiated caps past the stop.
    GstElement* dump = gst_bin_get_by_name(GST_BIN(pipeline), "dump");
    GstCaps* caps = nullptr;
    // g_object_get hands back a caps reference, which is released with gst_caps_unref further
    // down.
    g_object_get(dump, "caps", &caps, nullptr);
    ASSERT_NE(caps, nullptr);
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int rate = 0, channels = 0;
    gst_structure_get_int(s, "rate", &rate);
    gst_structure_get_int(s, "channels", &channels);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 1);
    EXPECT_STREQ(gst_structure_get_string(s, "format"), "S16LE");
    gst_caps_unref(caps);
    gst_object_unref(dump);
    gst_object_unref(pipeline);
    EXPECT_EQ(fs::file_size(file), 3u * 1024 * 2);
}

TEST_F(Kestrin, StoppedEarlyKeepsWhatWasWrittenInAFileThatCanBeCut) {
    const fs::path file = folder / "early.raw", whole = folder / "whole.raw";
    GstElement* pipeline = gst_parse_launch(
        ("audiotestsrc wave=sine samplesperbuffer=1024" + kCaps + "kestrindump location=" + file.string()).c_str(),
        nullptr);
    ASSERT_NE(pipeline, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // The source never ends: stop once a good part of a second went through.
    for (gint64 position = 0; position < GST_SECOND / 2; ::usleep(1000))
        if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position)) position = 0;
    // Stopping mid-stream must still leave every byte the sink received written to the file, and
    // the file closed.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);

    const size_t written = fs::file_size(file);
    // At least a quarter second of audio: 44100 frames * 4 bytes / 4 = 44100 bytes.
    ASSERT_GE(written, size_t(44100 * 4 / 4));
    ASSERT_EQ(written % 4096, 0u) << "whole buffers only";
    // The test relies on a fresh source with the same settings giving the same samples. written /
    // 4096 buffers of it must match, for example 24 buffers for 98304 bytes.
    ASSERT_TRUE(play(kTone + std::to_string(written / 4096) + kCaps + "filesink location=" + whole.string()).ok);
    EXPECT_EQ(readFile(file), readFile(whole));
    // Cutting the file back to its first buffer shows that it is closed and can be truncated once
    // the sink has stopped.
    fs::resize_file(file, 4096);
    EXPECT_EQ(readFile(file), readFile(whole).substr(0, 4096));
}

TEST_F(Kestrin, ALimitWritesExactlyItsBytesAndSaysSoOnce) {
    const std::string theirs = folder.str("theirs.raw");
    // The reference is 10 buffers, 40960 bytes, written by filesink.
    ASSERT_TRUE(play(kTone + "10" + kCaps + "filesink location=" + theirs).ok);
    const std::string whole = readFile(theirs);
    // Nothing, inside the first buffer, on a buffer's end, inside a later one, and more than the stream holds.
    for (const int64_t limit : {0, 1000, 4096, 3 * 4096 + 4, 20 * 4096}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const fs::path file = folder / "limited.raw";
        GstElement* pipeline = gst_parse_launch(
            (kTone + "10" + kCaps + "kestrindump name=dump location=" + file.string()).c_str(), nullptr);
        ASSERT_NE(pipeline, nullptr);
        GstElement* dump = gst_bin_get_by_name(GST_BIN(pipeline), "dump");
        // The limit is set before PLAYING, which is the only time the sink takes it.
        g_object_set(dump, "limit", gint64(limit), nullptr);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        int full = 0;
        // Element messages are counted until the run ends; an ERROR also ends the loop but fails
        // the EOS expectation.
        for (bool ended = false; !ended;) {
            GstMessage* m = gst_bus_timed_pop_filtered(
                bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT));
            if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ELEMENT) {
                full += gst_message_has_name(m, "kestrindump-full") ? 1 : 0;
            } else {
                EXPECT_EQ(GST_MESSAGE_TYPE(m), GST_MESSAGE_EOS);
                ended = true;
            }
            gst_message_unref(m);
        }
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(dump);
        gst_object_unref(pipeline);
        // The limit, capped by the stream. Limit 12292 (3 * 4096 + 4) keeps 12292 bytes, reaching
        // 4 bytes into the fourth buffer. 20 * 4096 = 81920 is more than the 40960 available, so
        // all 40960 are kept.
        const size_t expected = std::min(size_t(limit), whole.size());
        EXPECT_EQ(readFile(file), whole.substr(0, expected));
        // Exactly one "full" message whenever the limit lies within the stream, including limit 0
        // (min is 0, which equals the limit). None when the stream ran out first.
        EXPECT_EQ(full, expected == size_t(limit) ? 1 : 0);
    }
}

TEST_F(Kestrin, UnwritableLocationsAndFullDisksAreErrorsOnTheBus) {
    const fs::path target = folder / "target.raw";
    writeFile(target, "keep");
    // link.raw points at a file holding "keep"; the sink must refuse the link and not write
    // through it.
    fs::create_symlink(target, folder / "link.raw");
    // A folder that does not exist, the symbolic link and an empty location must each end the run
    // with an error that carries a message.
    for (const std::string& location : {folder.str("missing/x.raw"), folder.str("link.raw"), std::string()}) {
        SCOPED_TRACE("location \"" + location + "\"");
        const PipelineRun r = play(kTone + "3" + kCaps + "kestrindump location=\"" + location + "\"");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(readFile(target), "keep") << "the link was not followed";

    PipelineRun full;
    {
        FileSizeLimit limit(100000);
        // 200 buffers are 819200 bytes, far over the 100000 handed to the FileSizeLimit that lives
        // only within these braces.
        full = play(kTone + "200" + kCaps + "kestrindump location=" + folder.str("full.raw"));
    }
    EXPECT_FALSE(full.ok);
    EXPECT_NE(full.error.find("space"), std::string::npos) << full.error;
    EXPECT_LE(fs::file_size(folder / "full.raw"), 100000u);
}

// Opens the reading end of a FIFO should the test not have ended long after it could: a sink waiting in its open
// for a reader then comes free, so that a sink that waits fails the test instead of hanging it.
class FifoRescue {
public:
    // The thread waits up to 30 s for done_. The predicate makes it return at once when done_ is
    // already set, and it ignores spurious wakeups. On timeout it sets fired and opens the read
    // end without blocking, which releases a writer blocked in its open.
    explicit FifoRescue(const std::string& fifo)
        : thread_([this, fifo] {
              std::unique_lock lock(mutex_);
              if (ended_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
              fired = true;
              reader_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          }) {}
    // done_ is set under the mutex so that the thread cannot miss it between its check and its
    // wait. Only then is the thread woken and joined, and any read end it opened is closed.
    ~FifoRescue() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
        if (reader_ >= 0) ::close(reader_);
    }
    // Atomic because the test thread reads it while the rescue thread may be setting it.
    std::atomic<bool> fired{false};

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    int reader_ = -1;
    // Declared last so that the thread starts only after the mutex, condition and flags it uses
    // have been constructed.
    std::thread thread_;
};

TEST_F(Kestrin, AFifoIsRefusedAtOnceWhetherOrNotSomebodyReadsIt) {
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "with a reader" : "without a reader");
        const std::string fifo = folder.str(reader ? "read.fifo" : "unread.fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << strerror(errno);
        // With a reader the nonblocking open succeeds at once. Without one, nobody holds the read
        // end, so a sink whose open for writing waited would block until the rescue fires.
        const int in = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        ASSERT_EQ(in >= 0, reader);
        PipelineRun r;
        {
            FifoRescue rescue(fifo);
            r = play(kTone + "3" + kCaps + "kestrindump location=" + fifo);
            // Checked while the rescue still lives: fired means play only returned because the
            // rescue supplied a reader.
            EXPECT_FALSE(rescue.fired) << "the sink waited for a reader";
        }
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        if (in >= 0) {
            char byte = 0;
            // On the nonblocking read end, 0 (no writer left) or -1 (nothing there yet) both mean
            // no byte arrived.
            EXPECT_LE(::read(in, &byte, 1), 0) << "nothing went into the FIFO";
            ::close(in);
        }
    }
}

TEST_F(Kestrin, RegistrationChecksTheFactoriesTheDecodeNeeds) {
    // Registering with no data and with a list of known factories both succeed; an unknown factory
    // name in the list gives a negative result.
    EXPECT_EQ(callKestrin(kRegisterServer), 0);
    EXPECT_EQ(callKestrin(kRegisterServer, "audioconvert,volume"), 0);
    EXPECT_LT(callKestrin(kRegisterServer, "audioconvert,nosuchdecoderfactory"), 0);
    EXPECT_EQ(callKestrin(kUnregisterServer), 0);
    EXPECT_EQ(callKestrin(kRegisterDumpSink), 0) << "registering again is harmless";
}

} // namespace
