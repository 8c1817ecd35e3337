// The player on the fake device: what it asks its owner for, what it writes, and how it behaves when the device
// refuses.

#include "AudioWaveOut.h"
#include "FakeWaveBackend.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <numeric>

using namespace velmor::platform::wave;
using velmor::EWaveOut;
using velmor::TWaveOut;

namespace {

// Each test gets a fake backend with two devices installed as the current one, and a player made
// by makePlayer.
class WaveOutFixture : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_shared<FakeWaveBackend>(2);
        SetWaveBackend(backend);
    }
    void TearDown() override {
        // The player goes first, so it is never left running after its backend is uninstalled.
        player.reset();
        SetWaveBackend(nullptr);
    }
    FakeWaveControl& device() { return backend->control(); }

    // A clip of n bytes that the player pulls piece by piece; every request is logged.
    void makePlayer(size_t n, bool stereo = true) {
        clip.resize(n);
        // Bytes that keep changing, so any reordering or repeat shows in device().played.
        for (size_t i = 0; i < n; ++i) clip[i] = char(i * 7 + i / 251);
        player = std::make_unique<TWaveOut>();
        player->SetFormat(stereo, 44100, 16);
        player->OnNeedData = [this](char* buffer, int32_t capacity) {
            const size_t take = std::min(size_t(capacity), clip.size() - offset);
            std::copy_n(clip.data() + offset, take, buffer);
            offset += take;
            // The log includes the final request that returned 0.
            requests.push_back(int32_t(take));
            return int32_t(take);
        };
        player->OnBufferChange = [this](TWaveOut*) { ++changes; };
        player->OnStopped = [this](TWaveOut*) { ++stopped; };
    }
    // Plays this many bytes on the device and delivers the done notices.
    void run(uint64_t bytes) {
        // bytes / 4 matches the 4-byte block of the 16-bit stereo format, so run(65536) plays one
        // full buffer.
        backend->advance(bytes / 4);
        // Delivers the done notices that advance posted; without this no buffer returns to the
        // player.
        QCoreApplication::sendPostedEvents();
    }
    // Returns the text of an EWaveOut thrown by f, or "(no error)"; any other exception goes on to
    // the test.
    static std::string failure(const std::function<void()>& f) {
        try {
            f();
        } catch (const EWaveOut& e) { return e.what(); }
        return "(no error)";
    }

    std::shared_ptr<FakeWaveBackend> backend;
    std::unique_ptr<TWaveOut> player;
    std::vector<char> clip;
    size_t offset = 0;
    std::vector<int32_t> requests;
    int changes = 0, stopped = 0;
};

TEST_F(WaveOutFixture, StartsWithFourBuffersOnTheMapper) {
    makePlayer(0);
    EXPECT_EQ(player->BufferCount(), 4);
    EXPECT_EQ(player->BufferSize(), 65536);
    EXPECT_EQ(player->DeviceID(), kWaveMapper);
    EXPECT_EQ(player->Format(), MakeWaveFormat(44100, 2, 16));
}

struct ClipCase {
    size_t bytes;
    std::vector<int32_t> requests; // what OnNeedData handed out, in order
};

class WaveOutClip : public WaveOutFixture, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(WaveOutClip, PlaysTheClipInOrderAndStopsOnce) {
    const ClipCase& c = GetParam();
    makePlayer(c.bytes);
    player->Open();
    player->Play();
    // Every case ends with one request that returned 0, so sent counts the buffers that carried
    // data.
    const int32_t sent = int32_t(c.requests.size()) - 1;
    // Playing is false as soon as OnNeedData has returned 0, even with buffers still queued:
    // 150000 bytes fill three buffers and the fourth request gets 0.
    EXPECT_EQ(player->Playing(), sent >= 4) << "playing until OnNeedData has no more";
    EXPECT_EQ(player->BuffersQueued(), std::min(sent, 4));
    // Each round plays one buffer's worth; twenty rounds are more than any case needs.
    for (int i = 0; i < 20 && !stopped; ++i) run(65536);
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(player->BuffersSent(), sent);
    EXPECT_EQ(stopped, 1);
    // Each written buffer gives one change on write and one on return.
    EXPECT_EQ(changes, 2 * sent) << "one per write and one per return";
    EXPECT_EQ(player->FreeBuffers(), 4);
    EXPECT_EQ(player->BuffersQueued(), 0);
    EXPECT_EQ(device().played, std::vector<uint8_t>(clip.begin(), clip.end()));
    // A further round after the end must not report a second stop.
    run(65536);
    EXPECT_EQ(stopped, 1);
}

// 150000 = 65536 + 65536 + 18928; 5 * 65536 + 100 takes five full buffers, then 100 bytes, then
// the closing 0.
INSTANTIATE_TEST_SUITE_P(Sizes, WaveOutClip,
                         ::testing::Values(ClipCase{150000, {65536, 65536, 18928, 0}},
                                           ClipCase{4 * 65536, {65536, 65536, 65536, 65536, 0}},
                                           ClipCase{5 * 65536 + 100, {65536, 65536, 65536, 65536, 65536, 100, 0}},
                                           ClipCase{4, {4, 0}}));

// The first request already returns 0, so nothing goes to the device, no buffer comes back, and
// OnStopped never runs.
TEST_F(WaveOutFixture, NoDataAtAllWritesNothingAndNeverStops) {
    makePlayer(0);
    player->Open();
    player->Play();
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(device().writes, 0);
    run(65536);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(player->FreeBuffers(), 4);
}

TEST_F(WaveOutFixture, PauseHoldsTheDeviceAndResumeGoesOn) {
    makePlayer(300000);
    // Pause and Resume before Open, and Pause before Play, must not reach the device.
    player->Pause();
    player->Resume();
    player->Open();
    player->Pause();
    EXPECT_EQ(device().pauses + device().restarts, 0) << "nothing to pause before Play";
    player->Play();
    run(65536);
    player->Pause();
    EXPECT_TRUE(device().out->paused());
    const size_t before = device().played.size();
    // While paused, advancing the device plays none of the queued bytes.
    run(3 * 65536);
    EXPECT_EQ(device().played.size(), before);
    player->Resume();
    for (int i = 0; i < 10 && !stopped; ++i) run(65536);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(device().played, std::vector<uint8_t>(clip.begin(), clip.end()));
}

TEST_F(WaveOutFixture, CloseWhileBuffersAreOutTakesThemBackAndDropsLateNotices) {
    makePlayer(600000);
    player->Open();
    player->Play();
    // The notice is posted but stays undelivered until after Close.
    backend->advance(65536 / 4); // one notice posted, not yet delivered
    player->Close();
    EXPECT_FALSE(player->Opened());
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(player->BuffersQueued(), 0);
    EXPECT_EQ(player->FreeBuffers(), 4);
    EXPECT_EQ(device().resets, 1);
    // These notices belong to buffers Close already took back; they must change neither the free
    // count nor the stop count.
    QCoreApplication::sendPostedEvents(); // the late notices of the closed device
    EXPECT_EQ(player->FreeBuffers(), 4);
    EXPECT_EQ(stopped, 0);

    // The component can be used again: a second playing starts clean.
    offset = 0;
    device().played.clear();
    requests.clear();
    player->Open();
    player->Play();
    // 600000 bytes are enough to fill all four buffers at once.
    EXPECT_EQ(player->BuffersQueued(), 4);
    for (int i = 0; i < 20 && !stopped; ++i) run(65536);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(device().played, std::vector<uint8_t>(clip.begin(), clip.end()));
}

TEST_F(WaveOutFixture, OwnerMayEndTheComponentFromOnStopped) {
    makePlayer(70000);
    QPointer<QObject> watch = player.get();
    // Released from the fixture, so TearDown does not free a player that deletes itself.
    TWaveOut* raw = player.release();
    raw->OnStopped = [&](TWaveOut* sender) {
        ++stopped;
        sender->Close();
        sender->deleteLater();
    };
    raw->Open();
    raw->Play();
    for (int i = 0; i < 5 && watch; ++i) {
        run(65536);
        // Delivers the deferred delete asked for in OnStopped; watch turns null once the player is
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(WaveOutFixture, DeviceErrorsRaiseWithTheirTexts) {
    std::string badFormat;
    WaveErrorText(kBadFormat, badFormat);
    std::string noDriver;
    WaveErrorText(kNoDriver, noDriver);
    makePlayer(300000);
    EXPECT_EQ(failure([&] { player->Close(); }), "(no error)") << "closing a closed device does nothing";
    device().failOpen = kNoDriver;
    EXPECT_EQ(failure([&] { player->Open(); }), "Unable to open wave device - waveOutOpen: " + noDriver);
    EXPECT_FALSE(player->Opened());
    device().failOpen = 0;
    player->Open();
    // A second Open on an opened device is refused.
    EXPECT_EQ(failure([&] { player->Open(); }), "WaveOut device already opened");

    device().failWrite = kNoMemory;
    std::string noMemory;
    WaveErrorText(kNoMemory, noMemory);
    EXPECT_EQ(failure([&] { player->Play(); }), "Cannot send wave buffer - waveOutWrite: " + noMemory);
    // A refused write leaves all four buffers free and counts no write.
    EXPECT_EQ(player->FreeBuffers(), 4);
    EXPECT_EQ(device().writes, 0);
    player->Close();
    player->Open();
    offset = 0;
    device().failPrepare = kInvalidParam;
    std::string invalid;
    WaveErrorText(kInvalidParam, invalid);
    EXPECT_EQ(failure([&] { player->Play(); }), "Cannot send wave buffer - waveOutPrepareHeader: " + invalid);
    player->Close();

    player->Open();
    offset = 0;
    player->Play();
    device().failPause = kError;
    device().failRestart = kError;
    std::string error;
    WaveErrorText(kError, error);
    EXPECT_EQ(failure([&] { player->Pause(); }), "Unable to pause wave device - waveOutPause: " + error);
    EXPECT_EQ(failure([&] { player->Resume(); }), "Unable to unpause wave device - WaveOutRestart: " + error);
    device().failClose = kError;
    EXPECT_EQ(failure([&] { player->Close(); }), "Cannot close waveOut - waveOutClose: " + error);
    // A failed close leaves the device opened.
    EXPECT_TRUE(player->Opened());
    // A code with no text of its own gets the fallback text.
    EXPECT_EQ(velmor::WaveOutErrorText(4711), "Unknown error - waveOutGetErrorText: 9");
}

// A write that fails when a returned buffer is refilled must still end the playing with one
// OnStopped and keep the error in LastError.
TEST_F(WaveOutFixture, WriteFailingOnRefillStillEndsThePlaying) {
    makePlayer(600000);
    player->Open();
    player->Play();
    device().failWrite = kNoMemory;
    for (int i = 0; i < 10 && !stopped; ++i) run(65536);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(player->Playing());
    EXPECT_NE(player->LastError().find("Cannot send wave buffer - waveOutWrite: "), std::string::npos);
    EXPECT_EQ(player->FreeBuffers(), 4);
}

TEST_F(WaveOutFixture, SetFormat) {
    makePlayer(300000);
    const int queries = device().queries;
    player->SetFormat(true, 44100, 16);
    EXPECT_EQ(device().queries, queries) << "the current format is not asked for again";

    device().refusedRates.insert(96000);
    std::string badFormat;
    WaveErrorText(kBadFormat, badFormat);
    // The text shows the refused format: 96000 Hz * 2 channels * 16 bits = 3072000 bits per
    // second, shown as 3072 kb/s.
    EXPECT_EQ(failure([&] { player->SetFormat(true, 96000, 16); }),
              "Wave format not supported (Stereo; 96.0 KHz; 16 bits (3072 kb/s) - waveOutOpen: " + badFormat);
    EXPECT_EQ(failure([&] { player->SetFormat(false, 11025, 8); }), "(no error)");
    EXPECT_EQ(player->Format(), MakeWaveFormat(11025, 1, 8));

    player->SetDeviceID(1);
    player->Open();
    const int opens = device().opens;
    // Changing the format of an opened device opens it again on the same device.
    player->SetFormat(true, 22050, 16);
    EXPECT_TRUE(player->Opened()) << "reopened with the new format";
    EXPECT_EQ(device().opens, opens + 1);
    EXPECT_EQ(device().lastOpenDevice, 1);

    player->Play();
    // Setting the format already in use is allowed while playing; a different one is refused.
    player->SetFormat(true, 22050, 16);
    EXPECT_EQ(failure([&] { player->SetFormat(false, 22050, 16); }),
              "Cannot change waveOut device parameters while playing");
}

} // namespace
