// The setup dialog offscreen in a home of its own, its files checked by the desktop's own tools: desktop-file-validate,
// xdg-mime and gio for the associations, gio info for the own types, xmllint for the menu and MIME files, gio launch
// for the program entry. Then the chain's rules: a failed step stops the rest, the lists keep check marks, the forced
// and the "/Setup" mode, the decoding element's registration.

#include "DesktopIntegration.h"
#include "FreedesktopWriter.h"
#include "KestrinFilter.h"
#include "ScriptedPrompts.h"
#include "SetupHome.h"
#include "TDialogSetup.h"
#include "TOptions.h"
#include "TestProcess.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace velmor;
using velmor::test::SetupHome;
using velmor::test::toolOutput;

namespace {

// Reads the whole file as UTF-8, or gives an empty string when the file cannot be opened, so a
// missing file compares equal to an empty one.
QString readText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Polls every 20 ms until the file exists and is not empty, giving up after 30 seconds. The size
// check matters because the stub program's shell redirect creates the record file before printf
// fills it, so existence alone could be seen between the two.
bool waitForFile(const QString& file) {
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(file) || QFileInfo(file).size() == 0) {
        if (t.elapsed() > 30000) return false;
        QThread::msleep(20);
    }
    return true;
}

// One setup dialog with its options file and recorded end.
struct SetupRun {
    // Members are built in declaration order, so prompts and options exist before the dialog that
    // receives them; reordering the fields would hand the dialog unbuilt objects.
    explicit SetupRun(const SetupHome& home, bool setupRunMode)
        : options(TOptionsEnvironment{home.programFolder() + "/velmor.ini", home.path("home"), {}, {}, {}}),
          dialog(prompts, options, home.exe(), setupRunMode) {
        // Both callbacks only record what the dialog asks for: the exit code it ends with and the
        // page it opens.
        dialog.Terminate = [this](int code) { terminated = code; };
        dialog.OpenReadme = [this](const QString& file) { readme = file; };
    }
    ScriptedPrompts prompts;
    TOptions options;
    TDialogSetup dialog;
    // Stays empty as long as the dialog never calls Terminate, which is how a test checks that the
    // program is left running.
    std::optional<int> terminated;
    QString readme;
};

// Collects the entries from the applications, desktop and desktop-directories folders, but skips
// other.desktop and old.desktop, which SetupHome seeds, so only files the setup wrote are checked.
QStringList writtenEntries(const SetupHome& home) {
    QStringList files;
    for (const QString& folder : {home.applications(), home.desktop(), home.path("data/desktop-directories")}) {
        QDirIterator it(folder, {"*.desktop", "*.directory"}, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.endsWith("/other.desktop") && !file.endsWith("/old.desktop")) files.append(file);
        }
    }
    return files;
}

// GTEST_SKIP here returns from this helper only, which is why each caller checks IsSkipped right
// after it.
void skipWithoutTools() {
    for (const char* tool : {"desktop-file-validate", "xdg-mime", "gio", "xmllint", "update-mime-database"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup-debian)";
}

} // namespace

// The parameter is the program folder's name below the test home.
class FullSetup : public ::testing::TestWithParam<const char*> {};

TEST_P(FullSetup, EveryFileIsValidAndTheDesktopToolsSeeTheAssociations) {
    skipWithoutTools();
    if (IsSkipped()) return;
    const SetupHome home(GetParam());
    home.putKestrin("zero");
    // With setup run mode on, a successful install ends through Terminate(0) and opens the readme.
    SetupRun s(home, true);
    s.dialog.ButtonInstall->click();
    // On failure, prints the prompts' texts joined with " / " to show which step complained.
    ASSERT_EQ(s.terminated, 0) << s.prompts.texts().join(" / ").toStdString();
    EXPECT_EQ(s.prompts.texts(), QStringList{"Velmor 2.0.0.5 安装完毕！"});
    EXPECT_EQ(s.readme, home.programFolder() + "/readme.html");
    // The file named by VELMOR_TEST_KESTRIN_MARK holds "registered" only after the element's
    // registration has run.
    EXPECT_EQ(readText(home.path("kestrin.txt")), "registered\n");

    const QStringList entries = writtenEntries(home);
    // This is a lower bound, so added entries do not break it, while a missing group would.
    EXPECT_GE(entries.size(), 8);
    for (const QString& file : entries) {
        EXPECT_TRUE(readText(file).contains("X-Velmor-Installed=true\n")) << file.toStdString();
        // desktop-file-validate prints nothing for a clean file, so any warning counts as a
        // failure here, not just a nonzero exit.
        const auto result = velmor::test::runProcess({"desktop-file-validate", file.toStdString()});
        EXPECT_TRUE(result.ok() && result.output.trimmed().isEmpty())
            << file.toStdString() << ": " << result.output.toStdString() << result.errors.toStdString();
    }
    const QString launcher = home.desktop() + "/Velmor 2.0.0.5 正式版.desktop";
    ASSERT_TRUE(QFileInfo::exists(launcher));
    // The mask keeps only the ExeOwner bit, so the comparison checks that bit alone.
    EXPECT_EQ(QFileInfo(launcher).permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);

    const QString workspace = home.path("x.vwk");
    {
        QFile f(workspace);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // gio info then has to take the type from the name matched against the MIME package the
        // setup installed.
        f.write("[Project]\n"); // an empty file is text/plain whatever its name
    }
    EXPECT_TRUE(toolOutput({"gio", "info", "-a", "standard::content-type", workspace})
                    .contains("standard::content-type: application/x-velmor-workspace"));
    for (const QString& xml : {home.path("config/menus/applications-merged/velmor-2.0.0.5.menu"),
                               home.path("data/mime/packages/velmor.xml")}) {
        ASSERT_TRUE(QFileInfo::exists(xml)) << xml.toStdString();
        // xmllint --noout prints nothing and succeeds only when the file parses.
        EXPECT_TRUE(velmor::test::run({"xmllint", "--noout", xml.toStdString()}));
    }
    EXPECT_EQ(QFileInfo(home.path("home/.local/bin/velmor")).symLinkTarget(), home.exe());
    EXPECT_TRUE(
        readText(home.path("data/velmor/install.ini")).contains("UninstallString=" + home.exe() + " /Uninstall"));
    EXPECT_TRUE(s.options.Installed);
    EXPECT_TRUE(s.options.FirstRun);
    // The folder is compared in resolved form, so a folder name with a symlink in its path still
    // matches.
    EXPECT_EQ(s.options.InstallLocation, QFileInfo(home.programFolder()).canonicalFilePath());
    EXPECT_TRUE(readText(home.programFolder() + "/velmor.ini").contains("Installed=1"));

    // The Exec value is the text after the first "\nExec=" up to the next line break.
    const QString exec = readText(home.applications() + "/velmor.desktop").section("\nExec=", 1).section('\n', 0, 0);
    // Only the third folder name, "100% \"q\" $x", takes this branch.
    if (home.programFolder().contains('%')) {
        // GLib refuses such a folder whatever the entry holds; the entry still says it right.
        EXPECT_EQ(exec, platform::desktopStringValue(platform::desktopExecArgument(home.exe())) + " %F");
        // A literal percent is written as "%%" in Exec, as the Desktop Entry specification
        // requires.
        EXPECT_TRUE(exec.contains("%%")) << exec.toStdString();
        return;
    }
    // xdg-utils reads Exec's first word without unquoting: it follows only a plain folder.
    if (!exec.startsWith('"')) {
        // The seeded default for audio/x-wav was old.desktop, so this shows the setup replaced it.
        EXPECT_EQ(toolOutput({"xdg-mime", "query", "default", "audio/x-wav"}), "velmor.desktop");
    }
    EXPECT_TRUE(toolOutput({"gio", "mime", "audio/x-wav"}).contains("“audio/x-wav”: velmor.desktop"));
    const QString mpeg = toolOutput({"gio", "mime", "audio/mpeg"});
    // The seeded default for audio/mpeg, other.desktop, is kept, while velmor.desktop only joins
    // the registered applications.
    EXPECT_TRUE(mpeg.contains("“audio/mpeg”: other.desktop")) << mpeg.toStdString();
    EXPECT_TRUE(mpeg.section("Registered applications:", 1).contains("velmor.desktop")) << mpeg.toStdString();
    // The program entry starts the program with a file whose name holds spaces, intact.
    const QString file = home.path("a b 'c'.wav");
    ASSERT_TRUE(velmor::test::run(
        {"gio", "launch", (home.applications() + "/velmor.desktop").toStdString(), file.toStdString()}));
    ASSERT_TRUE(waitForFile(home.path("launched.txt")));
    EXPECT_EQ(readText(home.path("launched.txt")), file + "\n");
}

// Three cases: a plain name; a name with a space, double quotes, $HOME and backticks; and a name
// with "%".
INSTANTIATE_TEST_SUITE_P(Folders, FullSetup, ::testing::Values("prog", "my prog \"q\" $HOME `x`", "100% \"q\" $x"));

TEST(SetupChain, AFailedStepStopsTheRestAndTheProgramCountsAsInstalledAllTheSame) {
    const SetupHome home;
    // A plain file named blocker means the desktop folder $HOME/blocker/Desktop cannot be created,
    // so the desktop step fails.
    QFile(home.path("home/blocker")).open(QIODevice::WriteOnly);
    home.setDesktopFolder("$HOME/blocker/Desktop");
    home.putKestrin("zero");
    // This is the menu's dialog (not setup run mode), so a failure shows its prompt but does not
    // call Terminate.
    SetupRun s(home, false);
    s.dialog.ButtonInstall->click();
    EXPECT_EQ(s.prompts.texts(), QStringList{"安装文件发生错误！"});
    EXPECT_FALSE(s.terminated) << "the menu's dialog leaves the program running";
    EXPECT_TRUE(QFileInfo::exists(home.applications() + "/velmor.desktop")) << "the group came first";
    // mimeapps.list is untouched, and the link, install.ini and the registration mark are missing.
    // Together these show that no step after the failed one ran.
    EXPECT_EQ(readText(home.mimeAppsList()), home.seededMimeApps());
    EXPECT_FALSE(QFileInfo(home.path("home/.local/bin/velmor")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(home.path("data/velmor/install.ini")));
    EXPECT_FALSE(QFileInfo::exists(home.path("kestrin.txt")));
    // Installed is still set, but FirstRun is not.
    EXPECT_TRUE(s.options.Installed);
    EXPECT_FALSE(s.options.FirstRun);
    EXPECT_TRUE(readText(home.programFolder() + "/velmor.ini").contains("Installed=1"));
}

TEST(SetupChain, ATypeMovedToTheOtherListKeepsItsMarkAndDescriptionAndAnUnhandledRightClickTypeGoesDirect) {
    const SetupHome home;
    home.putKestrin("zero");
    SetupRun s(home, false);
    QListWidget* right = s.dialog.CheckListBoxRightKeyMenuTypes;
    QListWidget* direct = s.dialog.CheckListBoxDirectActionTypes;
    ASSERT_EQ(right->item(0)->text(), "MP3");
    // The mark is cleared first so the test can see that it survives the move.
    right->item(0)->setCheckState(Qt::Unchecked);
    right->setCurrentRow(0);
    s.dialog.ButtonMoveToDirectAction->click();
    // The direct list holds four types before the move, so MP3 is appended at index 4.
    ASSERT_EQ(direct->count(), 5);
    EXPECT_EQ(direct->item(4)->text(), "MP3");
    EXPECT_EQ(direct->item(4)->checkState(), Qt::Unchecked);
    s.dialog.ShowDescription(direct->item(4));
    EXPECT_EQ(s.dialog.MemoDesc->toPlainText(), "MP3 音乐文件，建议用右键关联打开。");
    direct->setCurrentRow(4);
    // The box is checked again before moving back, and the right-click list's last item must carry
    // the Checked state.
    direct->item(4)->setCheckState(Qt::Checked);
    s.dialog.ButtonMoveToRightKeyMenu->click();
    EXPECT_EQ(right->item(right->count() - 1)->text(), "MP3");
    EXPECT_EQ(right->item(right->count() - 1)->checkState(), Qt::Checked);

    // Only MP3 (handled by other.desktop) and FLAC (handled by nobody here) on the right-click list.
    for (int i = right->count() - 1; i >= 0; --i)
        if (right->item(i)->text() != "MP3" && right->item(i)->text() != "FLAC") delete right->item(i);
    // Calls the integration directly with only MP3 and FLAC, bypassing the dialog's install
    // button.
    DesktopIntegration integration(DesktopPlaces::current(), home.exe());
    ASSERT_TRUE(integration.associateTypes({"MP3", "FLAC"}, false));
    const QString list = readText(home.mimeAppsList());
    // The foreign default for MP3 stays in mimeapps.list.
    EXPECT_TRUE(list.contains("audio/mpeg=other.desktop;\n")) << list.toStdString();
    // FLAC goes direct unless the system's applications handle it already.
    if (!readText("/usr/share/applications/mimeinfo.cache").contains("\naudio/flac=")) {
        // This check runs only when the system's mimeinfo.cache names no handler for audio/flac.
        EXPECT_EQ(platform::MimeAppsList(list.toUtf8()).ids(platform::kDefaultApplications, "audio/flac"),
                  QStringList{"velmor.desktop"});
    }
}

TEST(SetupModes, AForcedSetupRegistersTheElementWithItsBoxOffAndTheSetupWindowCannotBeClosed) {
    const SetupHome home;
    home.putKestrin("zero");
    SetupRun s(home, false);
    // Outside setup run mode the registration box can be changed; in setup run mode (checked at
    // the end of the file) it is disabled and checked.
    EXPECT_TRUE(s.dialog.CheckBoxRegisterKestrin->isEnabled());
    EXPECT_TRUE(s.dialog.GroupBoxAfterInstall->isHidden());
    EXPECT_FALSE(s.dialog.CheckBoxCreateQuickLaunchButton->isEnabled());
    EXPECT_FALSE(s.dialog.CheckBoxCreateQuickLaunchButton->isChecked());
    EXPECT_FALSE(s.dialog.CheckBoxInstallWMF->isChecked());
    // The box is unchecked before MakeForced, yet the install below still registers the element.
    // So the forced setup ignores the box.
    s.dialog.CheckBoxRegisterKestrin->setChecked(false);
    s.dialog.MakeForced();
    s.dialog.show();
    // After MakeForced the close request is refused, and the dialog stays visible.
    s.dialog.close();
    EXPECT_TRUE(s.dialog.isVisible()) << "setup run mode refuses to close";
    s.dialog.ButtonInstall->click();
    // Though built without setup run mode, the forced dialog ends through Terminate(0) on success.
    EXPECT_EQ(s.terminated, 0);
    EXPECT_EQ(readText(home.path("kestrin.txt")), "registered\n");
    EXPECT_TRUE(s.options.FirstRun);

    // An empty Kestrin.so makes registration fail. In setup run mode that shows the error prompt
    // and ends with Terminate(1).
    home.putKestrin("empty");
    SetupRun failing(home, true);
    failing.dialog.ButtonInstall->click();
    EXPECT_EQ(failing.terminated, 1);
    EXPECT_EQ(failing.prompts.texts(), QStringList{"安装文件发生错误！"});
}

TEST(SetupModes, TheElementRegistersOnlyFromATrustedLibraryThatLoads) {
    const SetupHome home;
    const struct {
        const char* kind;
        bool registered;
    } cases[] = {{"zero", true}, {"none", true}, {"empty", false}};
    for (const auto& c : cases) {
        home.putKestrin(c.kind);
        EXPECT_EQ(RegisterKestrinFilter(home.programFolder()), c.registered) << c.kind;
    }
    // With no library at all, registration fails.
    QFile::remove(home.programFolder() + "/Kestrin.so");
    EXPECT_FALSE(RegisterKestrinFilter(home.programFolder())) << "a missing library fails";
    home.putKestrin("zero");
    // The library gets write permission for others added, and then it is refused.
    QFile::setPermissions(home.programFolder() + "/Kestrin.so",
                          QFile::permissions(home.programFolder() + "/Kestrin.so") | QFileDevice::WriteOther);
    EXPECT_FALSE(RegisterKestrinFilter(home.programFolder())) << "a library anyone may write is not loaded";
}

TEST(SetupModes, ASetupStartRemovesTheInstallersProgramButNothingInItsOwnFolderAndNoLink) {
    const SetupHome home;
    const QString installer = home.path("installer");
    QDir().mkpath(installer);
    QFile(installer + "/velmor").open(QIODevice::WriteOnly);
    // An installer folder other than the program folder loses its program, and the call reports
    // true.
    EXPECT_TRUE(removeInstallerLeftovers(installer + "/", home.programFolder()));
    EXPECT_FALSE(QFileInfo::exists(installer + "/velmor"));

    // The program folder itself, by its own path, a path that does not exist yet, or a symlink to
    // it, gives false, and the exe survives each call.
    EXPECT_FALSE(removeInstallerLeftovers(home.programFolder() + "/", home.programFolder()));
    EXPECT_FALSE(removeInstallerLeftovers(home.path("link-to-prog"), home.programFolder()));
    QFile::link(home.programFolder(), home.path("link-to-prog"));
    EXPECT_FALSE(removeInstallerLeftovers(home.path("link-to-prog"), home.programFolder()));
    EXPECT_TRUE(QFileInfo::exists(home.exe())) << "the program's own folder, by any name, loses nothing";

    // An installer "velmor" that is a symlink to the exe is left as it is, the call gives false,
    // and the exe survives.
    QFile::link(home.exe(), installer + "/velmor");
    EXPECT_FALSE(removeInstallerLeftovers(installer, home.programFolder()));
    EXPECT_TRUE(QFileInfo(installer + "/velmor").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(home.exe()));

    // In setup run mode, Close and Help are hidden, and the registration box is checked and cannot
    // be changed.
    SetupRun s(home, true);
    EXPECT_TRUE(s.dialog.ButtonClose->isHidden());
    EXPECT_TRUE(s.dialog.ButtonHelp->isHidden());
    EXPECT_FALSE(s.dialog.CheckBoxRegisterKestrin->isEnabled());
    EXPECT_TRUE(s.dialog.CheckBoxRegisterKestrin->isChecked());
}
