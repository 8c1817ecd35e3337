// The install dialog offscreen: the agree rule, a target that holds someone else's files refused, and an install over
// an older one, whose settings come along and whose listed files go, while a user's own file stays.

#include "IniFile.h"
#include "InstallFiles.h"
#include "ScriptedPrompts.h"
#include "SetupHome.h"
#include "TDialogInstall.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace velmor;
using velmor::test::putFile;
namespace fs = std::filesystem;

namespace {

// Members are built in declaration order, so prompts exists before the dialog takes a reference to
// it; terminated and started are written only later, by the callbacks.
struct InstallRun {
    explicit InstallRun(const QString& source) : dialog(prompts, source, nullptr) {
        dialog.Terminate = [this](int code) { terminated = code; };
        // StartProgram records the command and reports success, so no process is launched.
        dialog.StartProgram = [this](const QString& program, const QStringList& arguments) {
            started = QStringList{program} + arguments;
            return true;
        };
    }
    ScriptedPrompts prompts;
    TDialogInstall dialog;
    std::optional<int> terminated;
    QStringList started;
};

} // namespace

TEST(InstallDialog, TheLicenceComesFirstAndOnlyAgreementLeadsOn) {
    const test::SetupHome home;
    putFile(home.root() / "src/license.html", "<body>许可<br>条款<p>");
    InstallRun run(home.path("src"));
    // The memo starts with a blank line and a 70-star rule from the body tag, then one line per
    // break.
    EXPECT_EQ(run.dialog.MemoLicense->toPlainText(), "\n" + QString(70, '*') + "\n许可\n条款\n");
    // The default target is a Velmor folder under the data home.
    EXPECT_EQ(run.dialog.EditInstallPath->text(), home.path("data/Velmor"));
    // Before agreeing, Next is disabled and Cancel enabled; checking the box swaps the two.
    EXPECT_FALSE(run.dialog.ButtonNextToLocation->isEnabled());
    EXPECT_TRUE(run.dialog.ButtonCancelInstall->isEnabled());
    run.dialog.CheckBoxAgree->setChecked(true);
    EXPECT_TRUE(run.dialog.ButtonNextToLocation->isEnabled());
    EXPECT_FALSE(run.dialog.ButtonCancelInstall->isEnabled());
    run.dialog.ButtonNextToLocation->click();
    EXPECT_EQ(run.dialog.PageControlInstall->currentWidget(), run.dialog.TabSheetLocation);
    // A No answer keeps the dialog open. A Yes answer then ends it with code 0.
    run.prompts.answer(PromptAnswer::No);
    run.dialog.ButtonCancelInstall2->click();
    EXPECT_FALSE(run.terminated);
    run.prompts.answer(PromptAnswer::Yes);
    run.dialog.ButtonCancelInstall2->click();
    EXPECT_EQ(run.terminated, 0);
}

TEST(InstallDialog, AnOlderInstallIsReplacedWithItsSettingsKeptAndAForeignFolderIsRefused) {
    const test::SetupHome home;
    const fs::path src = home.root() / "src", target = home.root() / "data/Velmor";
    putFile(src / "velmor", "new program");
    putFile(src / "license.html", "licence<br>");
    putFile(src / "PlugIn/Quillet.so", "new plug-in");
    fs::create_directories(src / "BACKEND");
    // A backend link in the delivery, to check that it arrives as a link.
    fs::create_symlink("/usr/bin/true", src / "BACKEND/flac");
    const QStringList delivery{"velmor", "license.html", "PlugIn/Quillet.so", "BACKEND/flac", "velmor.manifest"};
    ASSERT_TRUE(writeManifest(QString::fromStdString((src / kDeliveryManifestName).string()), delivery));
    // A file that is not listed in the delivery manifest must stay in the source.
    putFile(src / "unrelated.txt", "lies beside the delivery");

    // A user's note makes the target a non-empty folder that is not an install.
    putFile(target / "notes.txt", "the user's");
    {
        InstallRun refused(QString::fromStdString(src.string()));
        refused.dialog.CheckBoxAgree->setChecked(true);
        // Calling the install handler directly skips the location page and goes straight to the
        // check.
        refused.dialog.ButtonInstallClick();
        EXPECT_EQ(refused.prompts.texts(), QStringList{"该文件夹不是空的，也不是Velmor的安装位置，请选择空文件夹。"});
        EXPECT_FALSE(refused.terminated);
        // The refusal moves nothing out of the source.
        EXPECT_TRUE(fs::exists(src / "velmor"));
    }

    // An older install: our program (with its version note), its manifest, settings.
    fs::copy_file(fs::path(std::getenv("VELMOR_BIN_DIR")) / "velmor", target / "velmor");
    putFile(target / "PlugIn/Old.so", "old");
    ASSERT_TRUE(
        writeManifest(QString::fromStdString((target / kInstallManifestName).string()), {"velmor", "PlugIn/Old.so"}));
    // The old CurrentVersion section is expected not to carry over into the new settings.
    putFile(target / "velmor.ini", "[General]\nDisplayPath=1\n[CurrentVersion]\nx=1\n");
    putFile(target / "FAVORITE.INI", "[Favorite]\n0=/old\n");
    InstallRun run(QString::fromStdString(src.string()));
    run.dialog.CheckBoxAgree->setChecked(true);
    run.dialog.ButtonNextToLocationClick();
    run.dialog.ButtonInstall->click();
    EXPECT_EQ(run.prompts.texts(), QStringList());
    EXPECT_EQ(run.dialog.OldVersion, "2.0.0.5");
    // The new program is started with /Setup and the source folder, with a trailing slash.
    EXPECT_EQ(run.started, QStringList({QString::fromStdString((target / "velmor").string()), "/Setup",
                                        QString::fromStdString(src.string()) + "/"}));
    EXPECT_EQ(run.terminated, 0);
    // The install manifest left behind is the delivery's list.
    EXPECT_EQ(readManifest(QString::fromStdString((target / kInstallManifestName).string())), delivery);
    EXPECT_EQ(fs::file_size(target / "velmor"), std::string("new program").size());
    EXPECT_EQ(fs::read_symlink(target / "BACKEND/flac"), "/usr/bin/true");
    // Old.so is listed only by the old manifest, so it goes; the user's notes.txt is listed
    // nowhere and stays.
    EXPECT_FALSE(fs::exists(target / "PlugIn/Old.so")) << "the old install's listed file goes";
    EXPECT_TRUE(fs::exists(target / "notes.txt"));
    EXPECT_EQ(IniFile((target / "velmor.ini").string()).readString("General", "DisplayPath", ""), "1");
    EXPECT_EQ(IniFile((target / "velmor.ini").string()).readString("CurrentVersion", "x", "none"), "none");
    // FAVORITE.INI keeps the old install's value.
    EXPECT_EQ(IniFile((target / "FAVORITE.INI").string()).readString("Favorite", "0", ""), "/old");
    EXPECT_TRUE(fs::exists(src / "unrelated.txt")) << "only the delivery's files move";
    // No underscore-prefixed settings copy is left in the source after the merge.
    EXPECT_FALSE(fs::exists(src / "_velmor.ini"));
}
