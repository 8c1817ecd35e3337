// The options and machine commands of the main window: the settings re-applied to the running document manager,
// the device dialog's choice reaching the clipboard slots, and the information and update dialogs opening.
#include "FakeWaveBackend.h"
#include "FormMainFixture.h"
#include "ModalAnswer.h"
#include "TClipboardArrayManager.h"
#include "TWaveObjectManager.h"
#include "TestProcess.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace {

void type(QWidget* dialog, const char* name, const QString& text) {
    QWidget* owner = dialog->findChild<QWidget*>(name);
    ASSERT_NE(owner, nullptr) << name;
    auto* edit = qobject_cast<QLineEdit*>(owner) ? qobject_cast<QLineEdit*>(owner) : owner->findChild<QLineEdit*>();
    edit->setText(text);
}

// Answers the dialog of that object name; other modal windows on the way (the progress window) are left alone.
void whenDialog(const QString& name, std::function<void(QWidget*)> answer) {
    whenModal([name, answer](QWidget* window) {
        if (window->objectName() == name)
            answer(window);
        else
            whenDialog(name, answer);
    });
}

} // namespace

TEST(FormMainOptions, SettingsAreReappliedToTheRunningManager) {
    FormMainFixture f;
    const auto file = f.wave("big.wav", {44100, 2, 16, 262144, "sine"}); // 1 MB of data
    f.open(file);
    ASSERT_FALSE(f.window->Manager().NoActiveWave());
    EXPECT_TRUE(f.window->Manager().ActiveWave()->FInMemory) << "the default threshold keeps 1 MB in memory";
    f.command("MItemFileCloseAll")->trigger();

    whenModal([&f](QWidget* dialog) {
        type(dialog, "EditThreshold", "256");
        type(dialog, "EditTempDir", QString::fromStdString((f.root() / "tmp").string()));
        type(dialog, "EditDefaultPath", QString::fromStdString((f.root() / "Documents").string()));
        dialog->findChild<QRadioButton*>("RdoBtnSample")->setChecked(true);
        dialog->findChild<QPushButton*>("BtnOK")->click();
    });
    f.command("MItemOptionsSettings")->trigger();
    EXPECT_EQ(f.options->ThresholdOfMemoryOrDisk, 256) << f.prompts.texts().join('|').toStdString();
    EXPECT_EQ(f.window->Manager().FThresholdOfMemoryOrDisk, 256);
    EXPECT_EQ(f.window->Manager().FViewFormat, 4) << "the view format reaches the manager";
    f.open(file);
    ASSERT_FALSE(f.window->Manager().NoActiveWave());
    EXPECT_FALSE(f.window->Manager().ActiveWave()->FInMemory) << "256 KB puts 1 MB into a temporary file";
}

TEST(FormMainOptions, DeviceChoiceAndTheMachineDialogs) {
    // The device list comes from the fake wave layer: no sound server is asked.
    platform::wave::SetWaveBackend(std::make_shared<platform::wave::FakeWaveBackend>(2));
    FormMainFixture f;
    whenModal([](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("ListBoxDeviceName");
        EXPECT_EQ(list->count(), 3);
        list->setCurrentRow(0);
        dialog->findChild<QPushButton*>("OKBtn")->click();
    });
    f.command("MItemOptionsDeviceInfo")->trigger();
    EXPECT_EQ(f.options->DeviceNumber, -1);
    EXPECT_EQ(f.options->DeviceName, "WAVE MAPPER");

    for (auto [command, dialogName] :
         {std::pair{"MItemHelpSysInfo", "DlgSysInfo"}, {"MItemHelpACMInfo", "DlgMMInfo"}}) {
        QString title;
        whenDialog(dialogName, [&title](QWidget* dialog) {
            title = dialog->windowTitle();
            qobject_cast<QDialog*>(dialog)->accept();
        });
        f.command(command)->trigger();
        EXPECT_FALSE(title.isEmpty()) << command;
    }
}

// Options > 软件安装 opens the setup in its menu layout; Help > About without the splash library beside the program
// names the program in a box.
TEST(FormMainOptions, TheSetupAndTheAboutBoxAreReachedFromTheirMenus) {
    FormMainFixture f;
    ASSERT_TRUE(f.command("MItemOptionsInstall")->isEnabled());
    bool menuLayout = false;
    whenDialog("DialogSetup", [&menuLayout](QWidget* dialog) {
        menuLayout = dialog->windowTitle() == "安装设置" && dialog->findChild<QWidget*>("ButtonClose")->isVisible() &&
                     !dialog->findChild<QWidget*>("GroupBoxAfterInstall")->isVisible();
        dialog->findChild<QPushButton*>("ButtonClose")->click();
    });
    f.command("MItemOptionsInstall")->trigger();
    EXPECT_TRUE(menuLayout);
    EXPECT_FALSE(f.options->Installed) << "closing the dialog installs nothing";

    f.prompts.clear();
    f.command("MItemHelpAbout")->trigger();
    EXPECT_EQ(f.prompts.texts(), QStringList{"Velmor 2.0.0.5 正式版"});
}

// The program does not link GStreamer: the codec list loads it when asked.
TEST(FormMainOptions, TheProgramDoesNotLinkGStreamer) {
    const std::string program = std::string(std::getenv("VELMOR_BIN_DIR")) + "/velmor";
    const ProcessResult ldd = runProcess({"ldd", program});
    ASSERT_TRUE(ldd.ok()) << ldd.errors.toStdString();
    EXPECT_FALSE(ldd.output.contains("libgst")) << ldd.output.toStdString();
}

// A schedule file handed to the program is loaded into the recording dialog, which shows it without starting it.
TEST(FormMainOptions, AScheduleFileLoadsIntoTheRecordingDialogWithoutStarting) {
    FormMainFixture f;
    const auto vrs = f.root() / "plan.vrs";
    std::ofstream(vrs) << "[ScheduleRecord]\nItem0-B=2030-01-01 10:00:00\nItem0-E=2030-01-01 10:30:00\n";
    int sections = -1;
    bool running = true;
    whenDialog("DlgRecord", [&](QWidget* dialog) {
        sections = dialog->findChild<QListWidget*>("ListBoxSRSections")->count();
        running = dialog->findChild<QPushButton*>("ButtonSRStop")->isEnabled();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    f.window->RunScheduleFile(QString::fromStdString(vrs.string()));
    EXPECT_EQ(sections, 1);
    EXPECT_FALSE(running);
}
