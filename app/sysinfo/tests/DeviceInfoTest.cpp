/*
 * Checks TDlgDeviceInfo against scripted capabilities and against real ALSA and PulseAudio
 * devices. It covers which row the saved options preselect and the row, format and support texts.
 * It also covers saving on OK, a failed save, and a preview playing through the chosen device.
 */
#include "AlsaTestConfig.h"
#include "PulseTestDaemon.h"
#include "ScriptedPrompts.h"
#include "TDlgDeviceInfo.h"
#include "TInternalClipboard.h"
#include "TOptions.h"
#include "TWaveOutClipPlayer.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestOptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace velmor;
using namespace platform::wave;

namespace {

// Longer than 32 characters, so its first 32 form a name that matches no device.
const std::string kLongName = "HDA Intel PCH, ALC892 Analog (hw:0,0) on the front panel";

// Options stored in a private test folder and loaded at construction.
struct Fixture {
    test::TestFolder folder{"devinfo"};
    ScriptedPrompts prompts;
    static constexpr uint64_t kMemory = uint64_t{1} << 30;
    TOptions options{test::optionsIn(folder, kMemory)};
    Fixture() { options.Load(); }
};

// Two devices besides the mapper. The version field shows as major.minor from its high and low
// byte, so 0x0102 reads [1.2] and 0x0A03 reads [10.3]. Each format bit lists one text, so 0xFFF
// gives 12 playback formats.
TWaveDeviceCapability capabilities() {
    TWaveDeviceCapability c;
    c.DeviceCount = 2;
    c.MapperOutCaps = {1, 1, 0x0100, "mapper", "default", kFormat4S16, 2, kSupportVolume | kSupportSampleAccurate};
    c.MapperInCaps = {1, 1, 0x0100, "mapper", "default", kFormat4M16 | kFormat4S16, 2};
    c.OutCaps[0] = {1, 1, 0x0102, "USB Audio", "hw:1", kFormat1M08 | kFormat2S16, 1, 0};
    c.InCaps[0] = {1, 1, 0x0102, "USB Audio", "hw:1", kFormat1M08, 1};
    c.OutCaps[1] = {1, 1, 0x0A03, kLongName, "hw:0", 0xFFF, 2, kSupportLRVolume | kSupportSync};
    c.InCaps[1] = {1, 1, 0x0A03, kLongName, "hw:0", 0, 0};
    return c;
}

QStringList items(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

} // namespace

TEST(DeviceInfo, RowsSelectionAndCapabilities) {
    Fixture f;
    TWaveDeviceCapability caps = capabilities();
    // Row 0 is the mapper and device n sits at row n + 1, chosen only when both number and name
    // match; a cut name or an unknown number falls back to the mapper.
    struct Case {
        int32_t number;
        QString name;
        int row;
    } cases[] = {
        {-1, "WAVE MAPPER", 0},
        {1, QString::fromStdString(kLongName), 2},
        {1, QString::fromStdString(kLongName.substr(0, 32)), 0}, // a name that no longer matches
        {0, "USB Audio", 1},
        {5, "USB Audio", 0},
    };
    for (const Case& c : cases) {
        f.options.DeviceNumber = c.number;
        f.options.DeviceName = c.name;
        TDlgDeviceInfo dialog(caps, f.options, f.prompts);
        EXPECT_EQ(dialog.ListBoxDeviceName->currentRow(), c.row) << c.name.toStdString();
    }
    TDlgDeviceInfo dialog(caps, f.options, f.prompts);
    EXPECT_EQ(items(dialog.ListBoxDeviceName),
              (QStringList{"WAVE MAPPER", "USB Audio [1.2]", QString::fromStdString(kLongName) + " [10.3]"}));
    // Row 0 shows the mapper's capabilities, including its two 44.1 kHz record formats from
    // kFormat4M16 | kFormat4S16.
    dialog.ListBoxDeviceName->setCurrentRow(0);
    EXPECT_EQ(items(dialog.ListBoxRecordFormat), (QStringList{"44.1 kHz, mono, 16-bit", "44.1 kHz, stereo, 16-bit"}));
    EXPECT_EQ(dialog.LBPSVolume->text(), "支持");
    EXPECT_EQ(dialog.LBPSSampleAccurate->text(), "是");
    dialog.ListBoxDeviceName->setCurrentRow(1);
    EXPECT_EQ(items(dialog.ListBoxPlaybackFormat),
              (QStringList{"11.025 kHz, mono, 8-bit", "22.05 kHz, stereo, 16-bit"}));
    EXPECT_EQ(dialog.LBPSChannels->text(), "1");
    EXPECT_EQ(dialog.LBPSVolume->text(), "不支持");
    // The long-name device has no record formats, and each support flag it lacks reads 不支持.
    dialog.ListBoxDeviceName->setCurrentRow(2);
    EXPECT_EQ(dialog.ListBoxPlaybackFormat->count(), 12);
    EXPECT_EQ(dialog.ListBoxPlaybackFormat->item(1)->text(), "11.025 kHz, mono, 16-bit");
    EXPECT_EQ(dialog.ListBoxRecordFormat->count(), 0);
    EXPECT_EQ(dialog.LBPSLRVolume->text(), "支持");
    EXPECT_EQ(dialog.LBPSSync->text(), "是");
    EXPECT_EQ(dialog.LBPSPitch->text(), "不支持");
    EXPECT_EQ(dialog.LBPSPlaybackRate->text(), "不支持");
}

// OK stores row − 1 as DeviceNumber together with the uncut name; a second TOptions rereads the
// ini to prove it reached disk.
TEST(DeviceInfo, OkStoresTheWholeNameAndSaves) {
    Fixture f;
    TWaveDeviceCapability caps = capabilities();
    TDlgDeviceInfo dialog(caps, f.options, f.prompts);
    dialog.ListBoxDeviceName->setCurrentRow(2);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    TOptions reread(test::optionsIn(f.folder, Fixture::kMemory));
    reread.Load();
    EXPECT_EQ(reread.DeviceNumber, 1);
    EXPECT_EQ(reread.DeviceName.toStdString(), kLongName);

    // The mapper row stores -1 and the name WAVE MAPPER.
    dialog.ListBoxDeviceName->setCurrentRow(0);
    dialog.OKBtn->click();
    reread.Load();
    EXPECT_EQ(reread.DeviceNumber, -1);
    EXPECT_EQ(reread.DeviceName, "WAVE MAPPER");
}

TEST(DeviceInfo, AFailedSaveIsShownAndTheDialogStays) {
    Fixture f;
    test::writeFile(f.folder.str("file"), "x");
    TOptionsEnvironment environment = test::optionsIn(f.folder, Fixture::kMemory);
    // The ini's folder is a plain file, so saving has to fail.
    environment.IniFileName = QString::fromStdString(f.folder.str("file/velmor.ini")); // its folder is a file
    TOptions options(environment);
    options.Load();
    TWaveDeviceCapability caps = capabilities();
    TDlgDeviceInfo dialog(caps, options, f.prompts);
    // An unchanged -1 afterwards shows that OK did not close the dialog.
    dialog.setResult(-1);
    dialog.ListBoxDeviceName->setCurrentRow(1);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), -1);
    ASSERT_EQ(f.prompts.asked().size(), 1u);
    EXPECT_TRUE(f.prompts.asked()[0].request.text.startsWith("无法保存设置"));
}

TEST(DeviceInfo, RealDevicesAreListed) {
    // Sets up a test ALSA configuration whose tap device writes to a file, plus a private
    // PulseAudio that may fail to start.
    wavetest::AlsaTestConfig config = wavetest::InstallAlsaTestConfig();
    wavetest::PulseTestDaemon daemon;
    bool pulse = daemon.start();
    TWaveDeviceCapability caps(CurrentWaveBackend());
    Fixture f;
    TDlgDeviceInfo dialog(caps, f.options, f.prompts);
    QStringList rows = items(dialog.ListBoxDeviceName);
    EXPECT_EQ(rows.value(0), "WAVE MAPPER");
    auto listed = [&rows](const QString& name) {
        return std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return r.startsWith(name + " ["); });
    };
    // Real rows carry a " [" version suffix after the device name.
    EXPECT_TRUE(listed(wavetest::AlsaTestConfig::kTapName)) << rows.join(" | ").toStdString();
    if (pulse)
        EXPECT_TRUE(listed("PulseAudio Sound Server")) << rows.join(" | ").toStdString();
    else
        std::cout << "no private PulseAudio here (" << daemon.why() << "): only ALSA's devices checked\n";
    // Choosing the tap stores it under the name the wave layer finds it by.
    int tapRow = int(std::find_if(rows.begin(), rows.end(),
                                  [](const QString& r) { return r.startsWith(wavetest::AlsaTestConfig::kTapName); }) -
                     rows.begin());
    dialog.ListBoxDeviceName->setCurrentRow(tapRow);
    dialog.OKBtn->click();
    // FindWaveDevice must map the stored name back to the same index that the row gave.
    EXPECT_EQ(f.options.DeviceNumber, tapRow - 1);
    EXPECT_EQ(FindWaveDevice(CurrentWaveBackend(), f.options.DeviceName.toStdString()), tapRow - 1);

    // A clip preview then plays on the chosen device: its bytes land in the tap's file.
    TInternalClipboard clip(f.prompts, {MakeWaveOutClipPlayer, nullptr});
    clip.SetTempDir(config.folder);
    clip.SetDevice(f.options.DeviceNumber);
    // 8000 stereo frames with values between -10000 and 9999, making 16000 samples × 2 = 32000
    // bytes.
    std::vector<int16_t> tone(2 * 8000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t((i * 997) % 20000 - 10000);
    ASSERT_TRUE(clip.CopyFromMemory(MakeWaveFormat(44100, 2, 16), tone.data(), 0, int64_t(tone.size() * 2)));
    ASSERT_TRUE(clip.PlayPreview(nullptr, [] {}));
    // Pumps events for up to 30 s until the preview ends; the tap file must then hold exactly the
    // played bytes.
    QDeadlineTimer deadline(30000);
    while (clip.Previewing && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto played = velmor::test::readBytes<char>(config.tapFile);
    ASSERT_EQ(played.size(), tone.size() * 2);
    EXPECT_EQ(std::memcmp(played.data(), tone.data(), played.size()), 0);
}
