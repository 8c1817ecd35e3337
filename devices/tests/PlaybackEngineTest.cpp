// Document playback on the fake wave backend: the exact bytes the device receives and in which buffers, the states
// each playback goes through, stop and pause, every failure and its box, one playback at a time, and what the
// position thread shows (time, levels, cursor) at positions the test sets on the fake clock.

#include "Length2Time.h"
#include "PlayCursorBox.h"
#include "Playback.h"
#include "PlaybackTestSupport.h"
#include "TMediaPlayPositionThread.h"
#include "TMediaPlayThread.h"
#include "WaveObjectView.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <filesystem>

using namespace velmor;
using platform::wave::FakeWaveBackend;
using playtest::PlayDocument;

namespace {

// 176400 bytes per second.
const TWaveFormatRecord k16Stereo44 = MakeWaveFormat(44100, 2, 16);

// Prompts that note which states had been set when a box came up.
class BoxWatch : public ScriptedPrompts {
public:
    // At each box, the states logged so far are copied, so a test can see which states came before
    // the box.
    explicit BoxWatch(playtest::StateLog& log) : log_(log) {}
    PromptAnswer ask(const PromptRequest& request) override {
        statesAtBox = log_.states();
        return ScriptedPrompts::ask(request);
    }
    std::vector<int32_t> statesAtBox;

private:
    playtest::StateLog& log_;
};

class Playing : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake becomes the global backend for the whole test; TearDown removes it again.
        platform::wave::SetWaveBackend(fake);
        engine.SetStateObserver(log.observer());
        // A stop flag left over from an earlier test would otherwise end this test's playback.
        PlayStopRequested = false;
    }
    void TearDown() override {
        // Waits up to 5000 for any playback still running before the backend it uses is removed.
        EXPECT_TRUE(engine.StopAndWait(5000));
        platform::wave::SetWaveBackend(nullptr);
    }
    bool play(PlayDocument& d, bool withPosition = false) {
        // Plays on device 0 with byte positions, and counts the notices the playback sends.
        return d.doc.Play(&engine, 0, withPosition, vfByte, [this] { ++notices; });
    }
    platform::wave::FakeWaveControl& control() { return fake->control(); }
    int writes() {
        // The play thread updates the counter, so it is read under the fake's lock.
        std::lock_guard<std::recursive_mutex> lock(control().lock);
        return control().writes;
    }
    std::vector<uint8_t> slice(const std::vector<uint8_t>& v, int64_t from, int64_t length) {
        return {v.begin() + from, v.begin() + from + length};
    }

    std::shared_ptr<FakeWaveBackend> fake = std::make_shared<FakeWaveBackend>(2);
    playtest::StateLog log;
    BoxWatch prompts{log};
    PlaybackEngine engine{prompts};
    int notices = 0;
};

TEST_F(Playing, InMemoryFromTheCursorPlaysExactlyTheRestInTwoSecondBuffers) {
    for (const bool withPosition : {false, true}) {
        SCOPED_TRACE(withPosition ? "with a position thread" : "without");
        control().played.clear();
        control().writeLengths.clear();
        log.clear();
        notices = 0;
        PlayDocument d(prompts);
        // Five seconds of audio played from second 1: 705,600 bytes, which go out in two writes of
        // 352,800.
        const auto bytes = playtest::Pattern(5 * 176400);
        ASSERT_TRUE(d.open(bytes, k16Stereo44, true));
        d.select(176400, 0);
        ASSERT_TRUE(play(d, withPosition));
        ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 4410));
        EXPECT_EQ(control().played, slice(bytes, 176400, 4 * 176400));
        EXPECT_EQ(control().writeLengths, (std::vector<uint32_t>{352800, 352800}));
        const std::vector<int32_t> expected =
            withPosition ? std::vector<int32_t>{1, 2, 4, 5, 6} : std::vector<int32_t>{1, 2, 4, 6};
        EXPECT_EQ(log.states(), expected);
        EXPECT_FALSE(d.doc.FPlaying || d.doc.FStopping || d.doc.FPaused);
        // With a position thread there are two notices, one for the start and one for the end;
        // without one there are none.
        EXPECT_EQ(notices, withPosition ? 2 : 0);
        EXPECT_EQ(control().out, nullptr) << "device closed";
        EXPECT_TRUE(prompts.asked().empty());
    }
}

TEST_F(Playing, TemporaryFileFromOffTheWindowGridPlaysTheExactSliceAcrossThreeWindows) {
    PlayDocument d(prompts);
    const int64_t window = 4 * 131072;
    const auto bytes = playtest::Pattern(size_t(window * 7 / 2), 5);
    ASSERT_TRUE(d.open(bytes, k16Stereo44, false));
    // The document reads its file one 524,288-byte window at a time.
    ASSERT_EQ(d.doc.FBufferSize, window);
    // The writes are 424,288, 524,288 and 300,000 bytes, which add up to the length of 1,248,576.
    const int64_t start = 100000, length = 2 * window + 200000;
    d.select(start, length);
    ASSERT_TRUE(play(d));
    ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 8192));
    EXPECT_EQ(control().played, slice(bytes, start, length));
    // The first buffer takes only the rest of the first window.
    EXPECT_EQ(control().writeLengths, (std::vector<uint32_t>{uint32_t(window - start), uint32_t(window),
                                                             uint32_t(length - 2 * window + start)}));
    EXPECT_EQ(log.states(), (std::vector<int32_t>{1, 2, 4, 6}));
}

TEST_F(Playing, StopEndsPlaybackWhilePlayingAndWhilePausedRestartingBeforeTheReset) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        control().calls.clear();
        control().played.clear();
        PlayDocument d(prompts);
        ASSERT_TRUE(d.open(playtest::Pattern(5 * 176400), k16Stereo44, true));
        ASSERT_TRUE(play(d, true));
        // Stop and pause are exercised only once two buffers are queued and playing has begun.
        ASSERT_TRUE(playtest::RunUntil([&] { return writes() >= 2 && d.doc.FPlaying; }));
        // 1000 frames are 4000 bytes, exactly what the fake reports as played below.
        fake->advance(1000);
        if (paused) {
            ASSERT_TRUE(d.doc.PauseResume());
            EXPECT_EQ(PlayState.load(), plsPaused);
        }
        ASSERT_TRUE(d.doc.Stop());
        // Stopping needs no clock steps, so it does not depend on the device finishing its
        // buffers.
        ASSERT_TRUE(playtest::RunUntilIdle(engine, nullptr, 0, 5000)) << "no clock needed to stop";
        EXPECT_EQ(PlayState.load(), plsFinished);
        EXPECT_FALSE(d.doc.FPlaying || d.doc.FPaused);
        EXPECT_EQ(control().played.size(), 4000u);
        auto& calls = control().calls;
        const auto reset = std::find(calls.begin(), calls.end(), "reset");
        ASSERT_NE(reset, calls.end());
        // The device must be closed after its reset.
        EXPECT_EQ(std::find(reset, calls.end(), "close") != calls.end(), true);
        const auto restart = std::find(calls.begin(), calls.end(), "restart");
        EXPECT_EQ(restart < reset, paused) << "a paused device is restarted before its reset";
        // The write counter is cleared so the next run waits for its own two writes.
        control().writes = 0;
    }
}

TEST_F(Playing, EveryFailureEndsInOrderAndShowsTheBoxLast) {
    struct Case {
        const char* name;
        std::function<void(platform::wave::FakeWaveControl&, PlayDocument&)> inject;
        bool inMemory;
        std::vector<int32_t> states;
        size_t playedBytes;
    };
    const int64_t window = 4 * 131072;
    // For each injected failure, the case lists the states expected and how many bytes reach the
    // device before playback ends.
    const std::vector<Case> cases = {
        {"header preparation", [](auto& c, auto&) { c.failPrepare = platform::wave::kNoMemory; }, true, {1, 4, 6}, 0},
        {"first write", [](auto& c, auto&) { c.failWrite = platform::wave::kError; }, true, {1, 2, 4, 6}, 0},
        {"first window read",
         [](auto&, PlayDocument& d) { std::filesystem::remove(d.doc.FDataFileName); },
         false,
         {1, 4, 6},
         0},
        {"later window read",
         [=](auto&, PlayDocument& d) { std::filesystem::resize_file(d.doc.FDataFileName, window); },
         false,
         {1, 2, 4, 6},
         size_t(window)},
        {"device refused", [](auto& c, auto&) { c.failOpen = platform::wave::kAllocated; }, true, {1, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        prompts.clear();
        control().played.clear();
        PlayDocument d(prompts);
        ASSERT_TRUE(d.open(playtest::Pattern(size_t(window * 3)), k16Stereo44, c.inMemory));
        c.inject(control(), d);
        ASSERT_TRUE(play(d));
        ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 8192));
        // Clears the open refusal so later cases and TearDown can open the device again.
        control().failOpen = 0;
        EXPECT_EQ(log.states(), c.states);
        EXPECT_EQ(control().played.size(), c.playedBytes);
        ASSERT_EQ(prompts.texts(), QStringList{TMediaPlayThread::kPlayErrorText});
        EXPECT_EQ(prompts.asked()[0].request.caption, "错误");
        // The box is shown only after the last state has been set.
        EXPECT_EQ(prompts.statesAtBox, c.states) << "the box comes after the last state";
        EXPECT_FALSE(d.doc.FPlaying);
    }
}

TEST_F(Playing, AnEmptyDocumentEndsSilently) {
    PlayRequest request;
    request.Info.InMemory = true;
    request.Info.Format = k16Stereo44;
    // A request with no data still starts; it ends without ever opening the device or asking
    // anything.
    ASSERT_TRUE(engine.Start(request));
    ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 0));
    EXPECT_EQ(log.states(), (std::vector<int32_t>{1, 4}));
    EXPECT_TRUE(prompts.asked().empty());
    EXPECT_EQ(control().opens, 0);
}

TEST_F(Playing, ASecondPlayNeverRunsOverALiveOne) {
    PlayDocument a(prompts, 1), b(prompts, 2);
    ASSERT_TRUE(a.open(playtest::Pattern(5 * 176400), k16Stereo44, true));
    ASSERT_TRUE(b.open(playtest::Pattern(176400), k16Stereo44, true));
    ASSERT_TRUE(play(a, true));
    ASSERT_TRUE(playtest::RunUntil([&] { return a.doc.FPlaying.load(); }));
    EXPECT_FALSE(play(b)) << "refused while the first plays";
    EXPECT_EQ(PlayState.load(), plsPlaying) << "a refused start leaves the state alone";
    // The state the main window forces after waiting in vain (ResetPlayState), while the threads still run.
    SetPlayState(plsFinished);
    EXPECT_FALSE(play(b)) << "refused until the first playback's threads have ended";
    // The refused starts never opened the device.
    EXPECT_EQ(control().opens, 1);
    ASSERT_TRUE(a.doc.Stop());
    ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 4410));
    EXPECT_FALSE(a.doc.FPlaying);
    ASSERT_TRUE(play(b));
    ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 4410));
    EXPECT_EQ(control().opens, 2);
}

TEST_F(Playing, StopAndWaitReturnsOnlyOnceThePlayThreadNoLongerReadsTheDocument) {
    PlayDocument d(prompts);
    ASSERT_TRUE(d.open(playtest::Pattern(3 * 4 * 131072), k16Stereo44, false));
    // With nothing playing, StopAndWait returns true at once.
    EXPECT_TRUE(d.doc.StopAndWait()) << "nothing plays";
    ASSERT_TRUE(play(d, true));
    // Right after the start, before the play thread has even set the playing flag.
    EXPECT_TRUE(d.doc.StopAndWait());
    EXPECT_FALSE(engine.Busy());
    EXPECT_FALSE(d.doc.FPlaying || d.doc.FStopping);
    EXPECT_EQ(control().out, nullptr);

    // Freeing the data is one of the changes that wait.
    ASSERT_TRUE(play(d, false));
    ASSERT_TRUE(playtest::RunUntil([&] { return d.doc.FPlaying.load(); }));
    // FreeData waits for the playback to end before it frees, so the engine is idle afterwards.
    d.doc.FreeData();
    EXPECT_FALSE(engine.Busy());
}

// A playback that has ended with its calls for the window still queued (no events handled since): stopping it
// delivers them in order and keeps nothing of it; an engine that goes with them queued drops them (their window
// may be gone).
TEST(PlaybackLifetime, QueuedEndCallsAreDeliveredByStopOrDroppedWithTheEngine) {
    auto fake = std::make_shared<FakeWaveBackend>(2);
    platform::wave::SetWaveBackend(fake);
    ScriptedPrompts prompts;
    auto engine = std::make_unique<PlaybackEngine>(prompts);
    auto d = std::make_unique<PlayDocument>(prompts);
    // Three seconds at 8000 Hz stereo 16-bit, 96,000 bytes.
    ASSERT_TRUE(d->open(playtest::Pattern(3 * 4 * 8000), MakeWaveFormat(8000, 2, 16), true));
    std::vector<std::string> shown;
    PlayDisplay display;
    display.ShowTime = [&](const std::string& t) { shown.push_back("time " + t); };
    display.ShowCursor = [&](int64_t p) { shown.push_back("cursor " + std::to_string(p)); };
    display.ResetLevels = [&] { shown.push_back("reset"); };
    engine->SetDisplay(display);
    int notices = 0;
    // Plays to the end with a position thread, moving the clock 800 frames per step with short
    // sleeps and no event handling. The calls meant for the window therefore stay queued.
    auto playToTheEndUnseen = [&] {
        shown.clear();
        notices = 0;
        if (!d->doc.Play(engine.get(), 0, true, vfByte, [&] { ++notices; })) return false;
        for (int i = 0; i < 20000 && engine->Busy(); ++i) {
            fake->advance(800);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return !engine->Busy() && PlayState.load() == plsFinished;
    };

    ASSERT_TRUE(playToTheEndUnseen());
    EXPECT_EQ(notices, 0) << "nothing delivered yet";
    // StopAndWait delivers the queued calls itself.
    EXPECT_TRUE(engine->StopAndWait(5000));
    EXPECT_EQ(notices, 2) << "the start and the end of the playback";
    ASSERT_GE(shown.size(), 3u);
    // The last calls reset the display: time 0, no cursor, levels reset.
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()),
              (std::vector<std::string>{"time 0", "cursor -1", "reset"}));
    shown.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.empty()) << "nothing of it was left queued";

    ASSERT_TRUE(playToTheEndUnseen());
    d.reset(); // the document goes first, as the engine must outlive it
    engine.reset();
    // Handling events once the engine is gone must deliver nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(shown.empty());
    platform::wave::SetWaveBackend(nullptr);
}

TEST(PositionValues, AverageCountMeterSamplesAndLevels) {
    EXPECT_EQ(AverageCount(8000), 2);
    EXPECT_EQ(AverageCount(11025), 2);
    EXPECT_EQ(AverageCount(44100), 5);
    EXPECT_EQ(AverageCount(48000), 6);
    // The expected levels match 20·log10(65536 / sample), rounded; for example, 256 gives 48. Zero
    // and negative samples read as the floor of 96.
    for (auto [sample, level] :
         std::vector<std::pair<int32_t, int32_t>>{{-16384, 96}, {-1, 96}, {0, 96}, {16384, 12}, {32767, 6}, {256, 48}})
        EXPECT_EQ(InstantLevel(sample), level) << sample;

    const uint8_t frame[4] = {0x00, 0x40, 0x00, 0xC0}; // 16-bit: +16384, -16384; 8-bit: -32768, -16384
    struct Case {
        TWaveFormatRecord format;
        int32_t left, right;
    };
    for (const Case& c :
         {Case{MakeWaveFormat(8000, 1, 8), -32768, -32768},
          Case{MakeWaveFormat(8000, 2, 8), -32768, (0x40 - 128) * 256}, Case{MakeWaveFormat(8000, 1, 16), 16384, 16384},
          Case{MakeWaveFormat(8000, 2, 16), 16384, -16384}}) {
        int32_t l = 0, r = 0;
        MeterSamples(c.format, frame, l, r);
        EXPECT_EQ(std::make_pair(l, r), std::make_pair(c.left, c.right))
            << c.format.Channels << "x" << c.format.BitsPerSample;
    }
}

TEST(PositionValues, CursorColumnOnlyStrictlyInsideTheView) {
    TWaveViewRecord view{};
    view.ViewStart = 1000;
    view.ViewEnd = 2000;
    view.ViewLength = 1000;
    EXPECT_EQ(PlayCursorColumn(view, 1000, 100), -1) << "at ViewStart";
    EXPECT_EQ(PlayCursorColumn(view, 2000, 100), -1) << "at ViewEnd";
    EXPECT_EQ(PlayCursorColumn(view, 999, 100), -1);
    // The column is (position − ViewStart) × width / ViewLength: 500 × 100 / 1000 = 50. 1015 gives
    // 1.5, which rounds to 2.
    EXPECT_EQ(PlayCursorColumn(view, 1500, 100), 50);
    EXPECT_EQ(PlayCursorColumn(view, 1005, 100), 0) << "a half rounds to even";
    EXPECT_EQ(PlayCursorColumn(view, 1015, 100), 2);
    EXPECT_EQ(PlayCursorColumn(view, 1500, 0), -1) << "a box of no width";
    view.ViewLength = 0;
    EXPECT_EQ(PlayCursorColumn(view, 1500, 100), -1);
}

// A device whose estimate reads a frame behind its last reading (ALSA's pulse plug-in does now and then): the
// cursor and the time stay where they were rather than step back, and move on with the next reading ahead.
TEST(PositionValues, AReadingBehindTheLastOneDoesNotMoveThePositionBack) {
    Playback pb;
    pb.Request.Info.Format = MakeWaveFormat(8000, 2, 16);
    pb.ViewFormat = vfByte;
    // PlayState is global, so its value is saved here and restored after the polls.
    const int32_t state = PlayState.load();
    SetPlayState(plsPlaying);
    TMediaPlayPositionThread thread(pb);
    std::vector<std::pair<int64_t, std::string>> shown;
    // The second reading is 4 behind. The shown position stays at the highest reading so far until
    // a later one passes it.
    for (const uint64_t played : {4000u, 3996u, 4000u, 4004u}) {
        EXPECT_TRUE(thread.Poll(true, played));
        shown.emplace_back(pb.Pending.Position, pb.Pending.Time);
    }
    SetPlayState(state);
    const std::vector<std::pair<int64_t, std::string>> expected = {
        {4000, "4000"}, {4000, "4000"}, {4000, "4000"}, {4004, "4004"}};
    EXPECT_EQ(shown, expected);
}

std::vector<int> RedColumns(QWidget& w) {
    const QImage image = w.grab().toImage();
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, image.height() / 2) == QColor(Qt::red)) columns.push_back(x);
    return columns;
}

TEST_F(Playing, PositionThreadShowsTimeLevelsAndCursorOfThePositionPlayed) {
    // 8000 Hz stereo: +16384 in the first half second, -16384 after.
    const TWaveFormatRecord format = MakeWaveFormat(8000, 2, 16);
    // One second of audio, 32000 bytes: the first 16000 bytes hold +16384 and the rest -16384.
    std::vector<uint8_t> bytes(4 * 8000);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const int16_t v = i < bytes.size() / 2 ? 16384 : -16384;
        bytes[i] = uint8_t(v & 0xFF);
        bytes[i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    PlayDocument d(prompts);
    ASSERT_TRUE(d.open(bytes, format, true));
    d.select(0, 0);
    PlayCursorBox box;
    box.resize(200, 40);
    box.view.ViewStart = 0;
    // The view covers the whole document in 200 pixels, 160 bytes per column.
    box.view.ViewEnd = box.view.ViewLength = 32000;

    std::atomic<bool> instant{true};
    // The thread reads the flag while it runs, so changing it later switches the meter method
    // live.
    engine.SetLevelMeterMethod(&instant);
    std::vector<std::pair<int32_t, int32_t>> levels;
    std::string time;
    int resets = 0;
    PlayDisplay display;
    display.ShowLevels = [&](int32_t l, int32_t r) { levels.emplace_back(l, r); };
    display.ShowTime = [&](const std::string& t) { time = t; };
    display.ShowCursor = [&](int64_t p) { box.position = p; };
    display.ResetLevels = [&] { ++resets; };
    engine.SetDisplay(display);
    ASSERT_TRUE(d.doc.Play(&engine, 0, true, vfMMSSKKK, nullptr));
    // The whole document fits in one write.
    ASSERT_TRUE(playtest::RunUntil([&] { return writes() == 1 && !levels.empty(); }));
    // Position 0 equals ViewStart, and only positions strictly inside the view are drawn.
    EXPECT_EQ(box.position, 0);
    EXPECT_TRUE(RedColumns(box).empty()) << "no cursor at ViewStart";

    auto showsPosition = [&](int64_t bytesPlayed) {
        std::string text;
        // The expected text is built with the same Length2Time call and view format that the
        // thread uses.
        Length2Time(uint64_t(bytesPlayed), format, vfMMSSKKK, text);
        levels.clear();
        return playtest::RunUntil([&] { return time == text && box.position == bytesPlayed && !levels.empty(); });
    };
    fake->advance(1000); // 4000 bytes: inside the positive half
    ASSERT_TRUE(showsPosition(4000)) << time;
    EXPECT_EQ(levels.back(), std::make_pair(12, 12));
    EXPECT_EQ(RedColumns(box), std::vector<int>{25}) << "4000 / (32000 / 200)";

    // The view format changes during playback, so the time is shown as bytes from then on.
    ASSERT_TRUE(d.doc.SetViewFormat(vfByte));
    // 1000 + 3500 = 4500 frames, 18000 bytes, which lies in the negative half.
    fake->advance(3500); // 18000 bytes: the negative half
    ASSERT_TRUE(playtest::RunUntil([&] { return time == "18000" && !levels.empty() && levels.back().first == 96; }))
        << time;
    EXPECT_EQ(levels.back(), std::make_pair(96, 96)) << "a negative sample reads as the floor";
    EXPECT_EQ(RedColumns(box), std::vector<int>{112}) << "112.5 rounds to even";

    instant = false; // the menu switches the method while the thread runs: the power over 2 polls of -16384
    levels.clear();
    ASSERT_TRUE(playtest::RunUntil([&] { return levels.size() >= 2; }));
    EXPECT_EQ(levels.back(), std::make_pair(12, 12));

    ASSERT_TRUE(d.doc.Stop());
    ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 0));
    // The time goes back to the range start, which here is 0.
    EXPECT_EQ(time, "0") << "the time of the range start";
    EXPECT_EQ(box.position, -1);
    EXPECT_TRUE(RedColumns(box).empty());
    // The levels are reset only once, at the end.
    EXPECT_EQ(resets, 1);
}

// The first buffer of a temporary-file document from off the window grid is short: the meter still reads the
// sample that is heard, not the one at "position mod buffer size" in whichever buffer that names.
TEST_F(Playing, MeterReadsTheSampleAtTheTruePositionAfterAShortFirstBuffer) {
    const int64_t window = 4 * 131072;
    std::vector<uint8_t> bytes(size_t(3 * window));
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const int16_t v = i < size_t(window) ? 16384 : 256; // 12 dB in the first window, 48 dB after
        bytes[i] = uint8_t(v & 0xFF);
        bytes[i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    PlayDocument d(prompts);
    ASSERT_TRUE(d.open(bytes, k16Stereo44, false));
    // The window is 524,288 bytes, so starting at 400,000 makes the first buffer only 124,288
    // bytes.
    d.select(400000, 0);
    std::vector<std::pair<int32_t, int32_t>> levels;
    std::string time;
    PlayDisplay display;
    display.ShowLevels = [&](int32_t l, int32_t r) { levels.emplace_back(l, r); };
    display.ShowTime = [&](const std::string& t) { time = t; };
    engine.SetDisplay(display);
    ASSERT_TRUE(d.doc.Play(&engine, 0, true, vfByte, nullptr));
    // Readings taken before the first buffer reached the device may show the floor; wait for the first window's.
    ASSERT_TRUE(playtest::RunUntil(
        [&] { return writes() == 2 && !levels.empty() && levels.back() == std::make_pair(12, 12); }));
    fake->advance(50000); // 200000 bytes: 124288 of the short first buffer, then into the second window
    levels.clear();
    ASSERT_TRUE(playtest::RunUntil([&] { return time == "600000" && !levels.empty(); })) << time;
    // 600,000 is past the window edge at 524,288, where the samples are 256 and read as 48.
    EXPECT_EQ(levels.back(), std::make_pair(48, 48));
    ASSERT_TRUE(d.doc.Stop());
    ASSERT_TRUE(playtest::RunUntilIdle(engine, fake.get(), 0));
}

} // namespace
