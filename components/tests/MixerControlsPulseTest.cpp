// The mixer controls against a private PulseAudio daemon: the play control through ALSA's pulse control, the record
// control through libpulse with two null sinks. Writes are counted by a wrapper around the real mixer, so that a
// change made with pactl is seen to move the control without anything written back.
#include "AlsaMixer.h"
#include "PulseMixer.h"
#include "PulseTestDaemon.h"
#include "TJvScrollMax.h"
#include "TMixerControlPlayVolume.h"
#include "TMixerControlRecord.h"
#include "TestProcess.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>

using namespace velmor;
using namespace platform::mixer;

namespace {

// Wraps the real mixer and forwards every call unchanged, counting only setValues in the shared
// counter writes. The inner mixer's notices are passed on through notify, so controls built on the
// wrapper still see changes made on the server.
class CountingMixer final : public MixerDevice {
public:
    explicit CountingMixer(std::unique_ptr<MixerDevice> inner) : inner_(std::move(inner)) {
        inner_->setNoticeCallback([this](const MixerNotice& n) { notify(n.kind, n.id); });
    }
    std::string name() const override { return inner_->name(); }
    int destinationCount() override { return inner_->destinationCount(); }
    int destination(int i, MixerLine& l) override { return inner_->destination(i, l); }
    int source(int d, int s, MixerLine& l) override { return inner_->source(d, s, l); }
    int controlByType(uint32_t l, uint32_t t, MixerControl& c) override { return inner_->controlByType(l, t, c); }
    int itemTexts(uint32_t id, std::vector<std::string>& t) override { return inner_->itemTexts(id, t); }
    int values(uint32_t id, std::vector<uint32_t>& v) override { return inner_->values(id, v); }
    int setValues(uint32_t id, const std::vector<uint32_t>& v) override {
        // writes must point at the running test's counter before any write; SetUp sets it.
        ++*writes;
        return inner_->setValues(id, v);
    }
    std::vector<int> pollDescriptors() override { return inner_->pollDescriptors(); }
    void dispatch() override { inner_->dispatch(); }

    static inline int* writes = nullptr;

private:
    std::unique_ptr<MixerDevice> inner_;
};

class MixerControlsPulseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a running private daemon the test is skipped, before the counter is hooked up.
        if (!daemon_.start()) GTEST_SKIP() << daemon_.why();
        CountingMixer::writes = &writes_;
    }
    // An empty opener undoes useBackend after each test.
    void TearDown() override { SetMixerOpener({}); }

    template <class Open> void useBackend(Open open) {
        // The device name asked for is ignored. The opener calls the given backend, wraps the
        // result only when it opened without error, and passes the code back either way.
        SetMixerOpener([open](const std::string&, std::unique_ptr<MixerDevice>& mixer) {
            std::unique_ptr<MixerDevice> inner;
            const int rc = open(inner);
            if (rc == kMixerNoError) mixer = std::make_unique<CountingMixer>(std::move(inner));
            return rc;
        });
    }

    static std::string pactl(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"pactl"};
        argv.insert(argv.end(), args.begin(), args.end());
        // 10000 is the limit handed to runProcess; a failure is reported, but the output is still
        // returned.
        const auto r = velmor::test::runProcess(argv, 10000);
        EXPECT_TRUE(r.ok()) << "pactl failed: " << r.errors.toStdString();
        return r.output.toStdString();
    }
    // The first percentage in pactl's answer ("Volume: front-left: 32768 /  50% / ..."); -1 when there is none.
    static int percentOf(const std::string& text) {
        const size_t percent = text.find('%');
        if (percent == std::string::npos) return -1;
        size_t start = percent;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
        return start == percent ? -1 : std::stoi(text.substr(start, percent - start));
    }
    // Turns the event loop until the condition holds, at most three seconds.
    template <class Condition> static bool eventually(Condition condition) {
        const QDeadlineTimer deadline(3000);
        while (!condition() && !deadline.hasExpired()) QTest::qWait(20);
        return condition();
    }

    wavetest::PulseTestDaemon daemon_;
    int writes_ = 0;
};

TEST_F(MixerControlsPulseTest, ThePlayControlShowsMasterAndFollowsPactl) {
    useBackend([](std::unique_ptr<MixerDevice>& m) { return OpenAlsaMixer("pulse", m); });
    TMixerControlPlayVolume control;
    control.setMixerDevice("pulse");
    control.Open();
    auto* band = control.findChild<TJvScrollMaxBand*>("VolumeJvScrollMaxBandArray0");
    auto* bar = control.findChild<QSlider*>("VolumeTrackBarArray0");
    ASSERT_NE(bar, nullptr) << "no Master band (is libasound2-plugins installed?)";
    EXPECT_EQ(band->caption(), "Master");
    // The position is set while the slider is held down, so the change arrives as a drag, which is
    // what writes.
    bar->setSliderDown(true);
    bar->setSliderPosition(32768);
    bar->setSliderDown(false);
    EXPECT_EQ(writes_, 1);
    // 32768 of 65535 is about half, so the sink should read 50%, give or take one rounding step.
    EXPECT_NEAR(percentOf(pactl({"get-sink-volume", "vsink"})), 50, 1);
    QTest::qWait(200); // the write's own notice comes and goes
    EXPECT_EQ(writes_, 1);

    pactl({"set-sink-volume", "vsink", "20%"});
    // 20% of 65535 is 13107; two steps of rounding are allowed.
    EXPECT_TRUE(eventually([&] { return std::abs(bar->value() - 13107) <= 2; })) << bar->value();
    EXPECT_EQ(writes_, 1) << "the bar moved by the server writes nothing back";
    EXPECT_NEAR(percentOf(pactl({"get-sink-volume", "vsink"})), 20, 1);
}

TEST_F(MixerControlsPulseTest, TheRecordControlChoosesTheDefaultSourceAndFollowsPactl) {
    // A second null sink gives a second monitor source, so the list has two items.
    pactl({"load-module", "module-null-sink", "sink_name=second"});
    useBackend([](std::unique_ptr<MixerDevice>& m) { return OpenPulseMixer(m); });
    TMixerControlRecord control;
    control.resize(320, 200);
    control.show();
    control.Open();
    auto* list = control.findChild<QListWidget*>("CheckListBoxRecordPort");
    auto* bar = control.findChild<QSlider*>("TrackBarVolume");
    ASSERT_EQ(list->count(), 2);
    // The first item, the default source at opening, starts checked.
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);

    const QRect second = list->visualItemRect(list->item(1));
    // Clicking the second item is one write, and it makes second.monitor the default.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(writes_, 1);
    EXPECT_NE(pactl({"info"}).find("Default Source: second.monitor"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return list->item(1)->checkState() == Qt::Checked; }));

    pactl({"set-default-source", "vsink.monitor"});
    EXPECT_TRUE(eventually([&] { return list->item(0)->checkState() == Qt::Checked; }));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    pactl({"set-source-volume", "vsink.monitor", "25%"});
    // 25% of 65535 is about 16384.
    EXPECT_TRUE(eventually([&] { return std::abs(control.Volume() - 16384) <= 2; })) << control.Volume();
    // The bar runs upside down: its value is 65535 minus the volume, so the top is the loudest.
    EXPECT_EQ(bar->value(), 65535 - control.Volume());
    EXPECT_EQ(writes_, 1) << "changes made with pactl write nothing back";

    control.Close();
    EXPECT_NE(pactl({"info"}).find("Default Source: vsink.monitor"), std::string::npos)
        << "Close puts back the source found at opening";
}

} // namespace
