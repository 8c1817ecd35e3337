// The recording dialog as a new user meets it, on the private PulseAudio: fresh settings, the default format,
// Ready, Start while a tone made by sox plays into the null sink, Stop, close; the document manager adopts the
// temporary recording and the document holds the tone bit-exact. Skips without the daemon.

#include "AdoptedRecording.h"
#include "AlsaWaveBackend.h"
#include "CalculationDB.h"
#include "FakeMixer.h"
#include "ManagerTestHost.h"
#include "ModalAnswer.h"
#include "PlugInTestFolder.h"
#include "PulseTestDaemon.h"
#include "RecordDialogFixture.h"
#include "Rounding.h"
#include "TCueListManager.h"
#include "TPowerMeter.h"
#include "TWaveObjectManager.h"
#include "TestFiles.h"
#include "TestProcess.h"
#include "WaveFormat.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace velmor;
using namespace recorddialogtest;
using namespace platform::wave;
namespace fs = std::filesystem;

namespace {

// A one-second 1 kHz tone with a short noise burst at its start (so that it can be found), made by sox, after
// 0.4 s of silence: the server may touch the very start of a stream.
constexpr size_t kLeadSamples = 2 * 44100 * 2 / 5;

std::vector<int16_t> toneFromSox(const velmor::test::TestFolder& folder) {
    const std::string raw = folder.str("tone.raw");
    const auto noise =
        velmor::test::runProcess({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer", "-t",
                                  "raw", raw + ".noise", "synth", "0.05", "whitenoise", "vol", "0.5"});
    const auto tone =
        velmor::test::runProcess({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer", "-t",
                                  "raw", raw + ".tone", "synth", "1", "sine", "1000", "vol", "0.5"});
    if (!noise.ok() || !tone.ok()) return {};
    const std::string bytes = std::string(kLeadSamples * 2, '\0') + velmor::test::readFile(raw + ".noise") +
                              velmor::test::readFile(raw + ".tone");
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

void play(AlsaWaveBackend& backend, int device, std::vector<int16_t>& signal) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::unique_ptr<WaveOutStream> out;
    ASSERT_EQ(backend.openOut(
                  device, MakeWaveFormat(44100, 2, 16),
                  [&](WaveHeader*) {
                      std::lock_guard<std::mutex> lock(m);
                      done = true;
                      cv.notify_all();
                  },
                  out),
              kNoError);
    WaveHeader h;
    h.Data = reinterpret_cast<char*>(signal.data());
    h.BufferLength = uint32_t(signal.size() * 2);
    ASSERT_EQ(out->prepare(&h), kNoError);
    ASSERT_EQ(out->write(&h), kNoError);
    ASSERT_TRUE(until(
        [&] {
            std::lock_guard<std::mutex> lock(m);
            return done;
        },
        20000));
    out->unprepare(&h);
    out->close();
}

// When the dialog shows: Ready, Start once the monitor delivers, the signal played into the null sink, and once
// `buffers` more buffers came, atEnd, Stop and Close.
void recordWhilePlaying(TDlgRecord& dialog, const ScriptedPrompts& prompts, AlsaWaveBackend& backend, int device,
                        std::vector<int16_t>& signal, uint64_t buffers, std::function<void()> atEnd = {}) {
    velmor::test::whenModal([&dialog, &prompts, &backend, device, &signal, buffers, atEnd](QWidget*) {
        QTest::mouseClick(dialog.ToolButtonReady, Qt::LeftButton);
        ASSERT_EQ(dialog.state(), TDlgRecord::State::Ready) << prompts.texts().join('\n').toStdString();
        // Keep only once the monitor delivers.
        ASSERT_TRUE(until([&] { return dialog.Session().ProcessedBuffers() >= 4; }, 10000));
        QTest::mouseClick(dialog.ToolButtonStart, Qt::LeftButton);
        play(backend, device, signal);
        const uint64_t now = dialog.Session().ProcessedBuffers();
        ASSERT_TRUE(until([&] { return dialog.Session().ProcessedBuffers() >= now + buffers; }, 10000));
        if (atEnd) atEnd();
        QTest::mouseClick(dialog.ToolButtonStop, Qt::LeftButton);
        ASSERT_TRUE(until([&] { return dialog.state() == TDlgRecord::State::Idle; }));
        QTest::mouseClick(dialog.ButtonClose, Qt::LeftButton);
    });
}

// One try; differing counts the tone's samples that did not come back as played.
void recordTheTone(size_t& differing, std::string& why) {
    AlsaWaveBackend backend;
    const int device = FindWaveDevice(backend, "pulse");
    ASSERT_GE(device, 0) << "ALSA's pulse plug-in (libasound2-plugins) is missing";
    velmor::test::TestFolder folder("record-dialog-pulse");
    velmor::test::ScopedEnvironment environment;
    environment.set("XDG_CACHE_HOME", folder.str("cache"));
    TOptions options(optionsIn(folder));
    options.Load();
    ScriptedPrompts prompts;
    mixertest::NoMixerInstall noMixer;
    TDlgRecord dialog(options, prompts, nullptr, backend);
    std::vector<int16_t> signal = toneFromSox(folder);
    ASSERT_FALSE(signal.empty()) << "sox made no tone";

    TCueListManager cues(prompts);
    recordWhilePlaying(dialog, prompts, backend, device, signal, 10);
    const TRecordExecuteResult r = dialog.Execute(cues, device, QString::fromStdString(folder.str()), {});
    if (dialog.isVisible()) dialog.hide();
    ASSERT_TRUE(r.Temporary);
    ASSERT_FALSE(r.Result);

    const std::string doc = adoptedRecording(prompts, r, folder.str(), "record-pulse-adopt");
    std::vector<int16_t> got(doc.size() / 2);
    std::memcpy(got.data(), doc.data(), got.size() * 2);
    const auto marker = signal.begin() + std::ptrdiff_t(kLeadSamples);
    const size_t length = signal.size() - kLeadSamples;
    const auto found = std::search(got.begin(), got.end(), marker, marker + 256);
    // A period the server dropped may fall on the marker or the tone's end, too.
    if (found == got.end() || std::distance(found, got.end()) < std::ptrdiff_t(length)) {
        differing = length;
        why = found == got.end() ? "the tone is not in the document" : "the document ends in the tone";
        return;
    }
    for (size_t i = 0; i < length; ++i)
        if (found[std::ptrdiff_t(i)] != marker[std::ptrdiff_t(i)]) ++differing;
    if (differing) why = std::to_string(differing) + " of " + std::to_string(length) + " samples differ";
}

TEST(RecordDialogPulse, NewUserRecordsAToneIntoANewDocumentBitExact) {
    wavetest::PulseTestDaemon daemon;
    if (!daemon.start()) GTEST_SKIP() << "no private PulseAudio on this machine: " << daemon.why();
    wavetest::expectBitExactWithinThreeRounds(recordTheTone);
}

// The recording meter on the real device path: a tone at -1, -6 and -20 dBFS played into the null sink while the
// dialog records its monitor. The loudest reading (the static peak mark, instant method) lies within 1 dB of the
// meter's formula, |round(20 log10(sample / 65535))|, on the loudest sample recorded.
TEST(RecordDialogPulse, TheMeterShowsTheLevelOfTheToneBeingRecorded) {
    wavetest::PulseTestDaemon daemon;
    if (!daemon.start()) GTEST_SKIP() << "no private PulseAudio on this machine: " << daemon.why();
    AlsaWaveBackend backend;
    const int device = FindWaveDevice(backend, "pulse");
    ASSERT_GE(device, 0) << "ALSA's pulse plug-in (libasound2-plugins) is missing";
    for (const char* gain : {"-1", "-6", "-20"}) {
        SCOPED_TRACE(std::string(gain) + " dBFS");
        velmor::test::TestFolder folder("record-meter-pulse");
        velmor::test::ScopedEnvironment environment;
        environment.set("XDG_CACHE_HOME", folder.str("cache"));
        TOptions options(optionsIn(folder));
        options.Load();
        options.LevelMeterRange = 90;
        options.LevelMeterKeepPeak = true;
        options.LevelMeterDSValue = false; // static marks: the peak is the loudest reading
        options.LevelMeterMethod = true;   // instant
        ScriptedPrompts prompts;
        mixertest::NoMixerInstall noMixer;
        TDlgRecord dialog(options, prompts, nullptr, backend);
        const std::string raw = folder.str("tone.raw");
        ASSERT_TRUE(velmor::test::runProcess({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer",
                                              "-t", "raw", raw, "synth", "1.5", "sine", "997", "gain", gain})
                        .ok());
        const std::string bytes = velmor::test::readFile(raw);
        std::vector<int16_t> signal(bytes.size() / 2);
        std::memcpy(signal.data(), bytes.data(), signal.size() * 2);

        int32_t peakLeft = -1, peakRight = -1;
        TCueListManager cues(prompts);
        recordWhilePlaying(dialog, prompts, backend, device, signal, 4, [&] {
            peakLeft = dialog.PowerMeterRecord->PeakLeft();
            peakRight = dialog.PowerMeterRecord->PeakRight();
        });
        const TRecordExecuteResult r = dialog.Execute(cues, device, QString::fromStdString(folder.str()), {});
        if (dialog.isVisible()) dialog.hide();
        ASSERT_TRUE(r.Temporary);
        const std::string recorded = velmor::test::readFile(r.FileName);
        int loudest = 0;
        for (size_t i = 0; i + 1 < recorded.size(); i += 2) {
            int16_t v;
            std::memcpy(&v, recorded.data() + i, 2);
            loudest = std::max<int>(loudest, v);
        }
        ASSERT_GT(loudest, 0) << "the tone was not recorded";
        const int expected = int(std::llabs(RoundHalfEven(CalculateDB(loudest, 65535))));
        EXPECT_NEAR(peakLeft, expected, 1) << "loudest sample " << loudest;
        EXPECT_NEAR(peakRight, expected, 1) << "loudest sample " << loudest;
        std::filesystem::remove(r.FileName);
    }
}

} // namespace
