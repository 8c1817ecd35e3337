// The mixer layer against a private PulseAudio daemon: through ALSA's pulse control (Master and Capture only) and
// through libpulse (sinks, sources and the default source as the recording choice). Changes made with pactl must
// come back as notices, and what the layer writes must show in pactl.
#include "AlsaMixer.h"
#include "Mixer.h"
#include "PulseTestDaemon.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cctype>

#include <chrono>
#include <poll.h>

namespace wavetest = velmor::wavetest;

using namespace velmor::platform::mixer;

namespace {

// Each test gets its own private daemon in daemon_, so sinks loaded with pactl in one test never
// reach another.
class MixerPulseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A daemon that cannot start skips the test and gives daemon_.why() as the reason, rather
        // than failing it.
        if (!daemon_.start()) GTEST_SKIP() << daemon_.why();
    }

    // EXPECT_TRUE rather than ASSERT_TRUE, because an ASSERT cannot stand in a function that
    // returns a value. The output is returned even on failure, and most callers ignore it.
    static std::string pactl(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"pactl"};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = velmor::test::runProcess(argv, 10000);
        EXPECT_TRUE(r.ok()) << "pactl failed: " << r.errors.toStdString();
        return r.output.toStdString();
    }

    // The first percentage in pactl's answer ("Volume: front-left: 32768 /  50% / ..."); -1 when there is none.
    static int percentOf(const std::string& pactlVolume) {
        // The first '%' is found, then the digits just before it are walked back over. In "32768 /
        // 50% /" the first '%' follows "50", so 50 comes back; the raw 32768 has no '%' and is
        // passed over. When no digit stands before the '%', start stays at percent and -1 comes
        // back.
        const size_t percent = pactlVolume.find('%');
        if (percent == std::string::npos) return -1;
        size_t start = percent;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(pactlVolume[start - 1]))) --start;
        return start == percent ? -1 : std::stoi(pactlVolume.substr(start, percent - start));
    }

    // Does what changes the control, then dispatches the mixer's events until a notice for the control came, or two
    // seconds passed.
    template <class Action> static bool noticeAfter(MixerDevice& mixer, uint32_t controlId, Action action) {
        // seen is set from inside the callback, so the callback must be installed before the
        // action. Otherwise a notice raised during the action itself would be missed. Notices for
        // other controls leave seen unchanged.
        bool seen = false;
        mixer.setNoticeCallback(
            [&](const MixerNotice& n) { seen |= n.kind == MixerNotice::ControlChange && n.id == controlId; });
        action();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // poll's result is not checked: dispatch runs after every wait, whether or not the 50 wait
        // ended with data.
        while (!seen && std::chrono::steady_clock::now() < end) {
            std::vector<pollfd> fds;
            for (int fd : mixer.pollDescriptors()) fds.push_back({fd, POLLIN, 0});
            poll(fds.data(), fds.size(), 50);
            mixer.dispatch();
        }
        // The callback captures the local seen by reference, so it is cleared before returning;
        // left installed, a later notice would write to a variable that no longer exists.
        mixer.setNoticeCallback({});
        return seen;
    }

    // The first value stands for the control; an empty answer reads as 0, after the EXPECT has
    // already reported the error.
    static uint32_t volumeOf(MixerDevice& mixer, uint32_t controlId) {
        std::vector<uint32_t> v;
        EXPECT_EQ(mixer.values(controlId, v), kMixerNoError);
        return v.empty() ? 0 : v[0];
    }

    wavetest::PulseTestDaemon daemon_;
};

TEST_F(MixerPulseTest, ThePulseControlOffersMasterWhoseWritesAndOutsideChangesMeetPactl) {
    EXPECT_TRUE(IsPulseControl("pulse"));
    std::unique_ptr<MixerDevice> mixer;
    // The ALSA backend is asked for by name, so the ALSA pulse control is tested even where
    // libpulse would be chosen automatically.
    ASSERT_EQ(OpenMixer("pulse", MixerBackend::Alsa, mixer), kMixerNoError) << "libasound2-plugins is missing";
    MixerLine speakers;
    ASSERT_EQ(mixer->destination(0, speakers), kMixerNoError);
    EXPECT_EQ(speakers.componentType, kComponentSpeakers);
    EXPECT_EQ(speakers.name, "Master");
    MixerControl master;
    ASSERT_EQ(mixer->controlByType(speakers.lineId, kControlVolume, master), kMixerNoError);

    EXPECT_TRUE(noticeAfter(*mixer, master.controlId, [&] {
        ASSERT_EQ(mixer->setValues(master.controlId, {32768}), kMixerNoError);
    })) << "the own write is announced too";
    // 32768 of 0..65535 is 50 %; one percent either way allows for the server's rounding.
    EXPECT_NEAR(percentOf(pactl({"get-sink-volume", "vsink"})), 50, 1);

    EXPECT_TRUE(noticeAfter(*mixer, master.controlId, [] { pactl({"set-sink-volume", "vsink", "20%"}); }));
    // 20 % of 65535 is 13107; the tolerance of 2 covers the rounding between the server's volume
    // scale and the mixer's.
    EXPECT_NEAR(volumeOf(*mixer, master.controlId), 13107u, 2u);

    // The pulse control's capture has a plain switch: a several choice of one item.
    MixerLine waveIn;
    ASSERT_EQ(mixer->destination(1, waveIn), kMixerNoError);
    EXPECT_EQ(waveIn.componentType, kComponentWaveIn);
    MixerControl choice;
    // Here capture has no single-choice control; its only choice is a several-choice control with
    // one item.
    EXPECT_EQ(mixer->controlByType(waveIn.lineId, kControlMux, choice), kMixerInvalidControl);
    ASSERT_EQ(mixer->controlByType(waveIn.lineId, kControlMixer, choice), kMixerNoError);
    std::vector<std::string> items;
    ASSERT_EQ(mixer->itemTexts(choice.controlId, items), kMixerNoError);
    EXPECT_EQ(items, std::vector<std::string>{"Capture"});
}

TEST_F(MixerPulseTest, LibpulseOffersTheSourcesAsASingleChoiceThatSetsTheDefaultSource) {
    // A second null sink adds a second monitor source, so the recording choice has two items to
    // choose between.
    pactl({"load-module", "module-null-sink", "sink_name=second"});
    std::unique_ptr<MixerDevice> mixer;
    ASSERT_EQ(OpenMixer("pulse", MixerBackend::Automatic, mixer), kMixerNoError);
    EXPECT_EQ(mixer->name(), "PulseAudio") << "the pulse control should choose libpulse";

    MixerLine waveIn;
    ASSERT_EQ(mixer->destination(1, waveIn), kMixerNoError);
    ASSERT_EQ(waveIn.componentType, kComponentWaveIn);
    ASSERT_EQ(waveIn.sourceCount, 2u);
    MixerControl choice;
    ASSERT_EQ(mixer->controlByType(waveIn.lineId, kControlMux, choice), kMixerNoError);
    std::vector<std::string> items;
    ASSERT_EQ(mixer->itemTexts(choice.controlId, items), kMixerNoError);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NE(items[0], items[1]) << "two null sinks' monitors share a description; the texts must still differ";
    for (size_t i = 0; i < 2; ++i) {
        MixerLine source;
        ASSERT_EQ(mixer->source(1, int(i), source), kMixerNoError);
        EXPECT_EQ(source.name, items[i]) << "sources are found by their item text";
    }

    std::vector<uint32_t> values;
    ASSERT_EQ(mixer->values(choice.controlId, values), kMixerNoError);
    // One value per item, so {1, 0} says the first item, the default source, is chosen.
    EXPECT_EQ(values, (std::vector<uint32_t>{1, 0}));
    EXPECT_TRUE(noticeAfter(*mixer, choice.controlId, [&] {
        // Writing {0, 1} chooses the second item; the check below shows that this item is
        // second.monitor.
        ASSERT_EQ(mixer->setValues(choice.controlId, {0, 1}), kMixerNoError);
    })) << "the own write is announced too";
    EXPECT_NE(pactl({"info"}).find("Default Source: second.monitor"), std::string::npos);

    // Setting vsink.monitor as the default from outside must bring the choice back to the first
    // item.
    EXPECT_TRUE(noticeAfter(*mixer, choice.controlId, [] { pactl({"set-default-source", "vsink.monitor"}); }));
    ASSERT_EQ(mixer->values(choice.controlId, values), kMixerNoError);
    EXPECT_EQ(values, (std::vector<uint32_t>{1, 0}));

    MixerLine second;
    ASSERT_EQ(mixer->source(1, 1, second), kMixerNoError);
    MixerControl volume;
    ASSERT_EQ(mixer->controlByType(second.lineId, kControlVolume, volume), kMixerNoError);
    EXPECT_TRUE(noticeAfter(*mixer, volume.controlId, [] { pactl({"set-source-volume", "second.monitor", "25%"}); }));
    // 25 % of 65535 is 16383.75, which rounds to 16384.
    EXPECT_NEAR(volumeOf(*mixer, volume.controlId), 16384u, 2u);
    ASSERT_EQ(mixer->setValues(volume.controlId, {kVolumeMax}), kMixerNoError);
    // kVolumeMax is written to every channel, and pactl must then show 100 %.
    EXPECT_EQ(percentOf(pactl({"get-source-volume", "second.monitor"})), 100);
}

} // namespace
