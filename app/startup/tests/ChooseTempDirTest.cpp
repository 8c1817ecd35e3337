// The first-run folder question offscreen with scripted prompts: a folder that cannot be made keeps the dialog
// open with its message, a missing one is made with its parents, browsing fills the edit; the answer of a first run
// is in the settings file as soon as it is given.

#include "ModalAnswer.h"
#include "ScriptedPrompts.h"
#include "TDialogChooseTempDir.h"
#include "TOptions.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace velmor;

namespace fs = std::filesystem;

// Lets gtest print a QString as quoted text in a failed expectation.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ChooseTempDir : public ::testing::Test {
protected:
    // TempDir starts at a folder that every refused answer must leave in place, and the plain file
    // makes a path below it impossible to create as a folder.
    ChooseTempDir() : options(TOptionsEnvironment{}) {
        options.TempDir = "/old/tmp";
        std::ofstream(folder / "plain") << "x";
    }
    QString path(const char* name) { return QString::fromStdString(folder.str(name)); }
    test::TestFolder folder{"choosetmp"};
    ScriptedPrompts prompts;
    TOptions options;
};

TEST_F(ChooseTempDir, AFolderThatCannotBeMadeIsToldAndTheDialogStays) {
    TDialogChooseTempDir dialog(prompts, options);
    EXPECT_EQ(dialog.windowTitle(), "请选择临时文件夹");
    EXPECT_EQ(dialog.EditTempDir->text(), "/old/tmp");
    EXPECT_TRUE(dialog.MemoTips->isReadOnly());
    EXPECT_TRUE(dialog.ButtonClose->isDefault());
    // Three refusals: a path below a plain file that mkpath cannot make, empty text and a relative
    // path; each must give exactly one error prompt.
    for (const QString& bad : {path("plain/sub"), QString(), QString("relative/tmp")}) {
        prompts.clear();
        dialog.EditTempDir->setText(bad);
        dialog.ButtonClose->click();
        ASSERT_EQ(prompts.asked().size(), 1u) << bad.toStdString();
        EXPECT_EQ(prompts.asked()[0].request.caption, "错误");
        EXPECT_EQ(prompts.asked()[0].request.text, "创建临时文件夹失败！");
        // The dialog stayed open, so its result is not Accepted.
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(options.TempDir, "/old/tmp");
    }
}

TEST_F(ChooseTempDir, AMissingFolderIsMadeWithItsParentsAndTaken) {
    TDialogChooseTempDir dialog(prompts, options);
    dialog.EditTempDir->setText(path("new/deeper/tmp"));
    dialog.ButtonClose->click();
    // No prompt at all means the folder was made without an error being shown.
    EXPECT_TRUE(prompts.asked().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::is_directory(folder / "new/deeper/tmp"));
    EXPECT_EQ(options.TempDir, path("new/deeper/tmp"));
}

TEST_F(ChooseTempDir, BrowsingPutsTheChosenFolderOrNothingIntoTheEdit) {
    TDialogChooseTempDir dialog(prompts, options);
    prompts.answerFolder(path("chosen"));
    dialog.ButtonBrowse->click();
    EXPECT_EQ(dialog.EditTempDir->text(), path("chosen"));
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].file.caption, "请选择存放临时文件的文件夹：");
    // No folder answer is queued for this browse, so it answers with an empty folder, as a
    // cancelled choice would.
    dialog.ButtonBrowse->click(); // cancelled
    EXPECT_EQ(dialog.EditTempDir->text(), "");
}

TEST_F(ChooseTempDir, AFirstRunsAnswerIsWrittenAtOnceUnlessTheSessionEndedMeanwhile) {
    for (const bool ending : {false, true}) {
        SCOPED_TRACE(ending ? "session ending" : "answered");
        const fs::path ini = folder / (ending ? "ending.ini" : "velmor.ini");
        // A settings file of its own for each case, so the ending case can show that nothing was
        // written.
        const TOptionsEnvironment environment{QString::fromStdString(ini.string()),
                                              path(""),
                                              [] { return uint64_t(1) << 30; },
                                              [this] { return path("sys"); },
                                              {}};
        TOptions first(environment);
        first.FirstRun = true;
        first.TempDir = path("old");
        // The callback gets the dialog that askFirstRunTempFolder opens modally, fills the edit
        // and clicks close, since the call blocks in exec.
        test::whenModal([this](QWidget* modal) {
            auto* dialog = qobject_cast<TDialogChooseTempDir*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->EditTempDir->setText(path("chosen/tmp"));
            dialog->ButtonClose->click();
        });
        // The ending case still gets its answer clicked, yet askFirstRunTempFolder returns false
        // and keeps FirstRun set.
        EXPECT_EQ(askFirstRunTempFolder(prompts, first, nullptr, [ending] { return ending; }), !ending);
        EXPECT_EQ(first.FirstRun, ending);
        if (ending) {
            // A session that ended saves nothing, so no settings file exists.
            EXPECT_FALSE(fs::exists(ini));
            continue;
        }
        // What the next start reads, however this run ends.
        TOptions next(environment);
        // A fresh TOptions reads the file, so the checks see what was written, not the object in
        // memory.
        next.Load();
        EXPECT_FALSE(next.FirstRun);
        EXPECT_EQ(next.TempDir, path("chosen/tmp"));
    }
}

} // namespace
