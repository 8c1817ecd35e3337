// The configure dialog's table of buttons against Options.Tools and its list, the properties dialog, and the tools
// through the INI file.
#include "ToolsFixture.h"

#include "TDlgToolProperties.h"

#include <QListWidget>

#include <filesystem>

using namespace velmor;
using namespace velmor::test;

namespace {

// The helpers find widgets by object name, so renaming an objectName in either dialog breaks them.
class ToolsConfigureTest : public ToolsFixture {
protected:
    // Both the options and the list show exactly these captions.
    void expectTools(QWidget* dialog, const QStringList& captions) {
        // Comparing both sides catches a handler that changes only Options or only the list.
        QStringList inOptions, inList;
        for (const TToolItem& tool : std::as_const(options->Tools)) inOptions << tool.MItemCaption;
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBoxConfiguredTools"));
        for (int i = 0; i < list->count(); ++i) inList << list->item(i)->text();
        EXPECT_EQ(inOptions, captions);
        EXPECT_EQ(inList, captions);
    }
    void select(QWidget* dialog, int row) {
        dialog->findChild<QListWidget*>(QStringLiteral("ListBoxConfiguredTools"))->setCurrentRow(row);
    }
    int selected(QWidget* dialog) {
        return dialog->findChild<QListWidget*>(QStringLiteral("ListBoxConfiguredTools"))->currentRow();
    }
    void add(QWidget* dialog, const QStringList& values, bool ok = true) {
        // The answer is queued before the click, because the click enters the properties dialog's
        // own modal loop and returns only once that dialog closes.
        answerProperties(values, ok);
        button(dialog, "ButtonAdd")->click();
    }
};

TEST_F(ToolsConfigureTest, TheButtonsEditTheOptionsAndTheListTogether) {
    // One tool to start with, so the added tools land at rows 1 and 2.
    options->Tools = {{QStringLiteral("Zero"), QStringLiteral("/bin/true"), QString(), QString()}};
    TDlgToolsConfigure dialog(*options, prompts, images());
    bool ran = false;
    // The callback runs while the configure dialog started by dialog.Execute below is shown; ran
    // proves that it ran at all.
    whenModal([&](QWidget* d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("配置工具菜单内容"));
        expectTools(d, {"Zero"});
        add(d, {"One", "/bin/one", "-1", "/tmp"});
        add(d, {"", "/bin/empty", "", ""}); // no caption: nothing added
        // Cancel makes Execute return false, so nothing is added even with a caption.
        add(d, {"Cancelled", "/bin/c", "", ""}, false);
        add(d, {"Two", "/bin/two", "", ""});
        expectTools(d, {"Zero", "One", "Two"});
        EXPECT_EQ(options->Tools[1].Execution, QStringLiteral("/bin/one"));
        EXPECT_EQ(options->Tools[1].Parameters, QStringLiteral("-1"));
        EXPECT_EQ(options->Tools[1].WorkingDir, QStringLiteral("/tmp"));

        // Modify shows the tool, refuses an empty caption (the next start would drop it and all after it), and
        // leaves it on Cancel.
        select(d, 1);
        // Shown records what the properties dialog held before the answer typed over it, that is,
        // the tool Modify loaded.
        Shown shown;
        answerProperties({"", "/bin/else", "", ""}, true, &shown);
        button(d, "ButtonModify")->click();
        EXPECT_EQ(shown.caption, QStringLiteral("One"));
        EXPECT_EQ(shown.execution, QStringLiteral("/bin/one"));
        EXPECT_EQ(shown.parameters, QStringLiteral("-1"));
        EXPECT_EQ(shown.workingDir, QStringLiteral("/tmp"));
        // Cancel with new text: the row and its tool keep their values.
        answerProperties({"Other", "/bin/else", "", ""}, false);
        button(d, "ButtonModify")->click();
        expectTools(d, {"Zero", "One", "Two"});
        EXPECT_EQ(options->Tools[1].Execution, QStringLiteral("/bin/one"));
        answerProperties({"Eins", "/bin/eins", "-e", "/"}, true);
        button(d, "ButtonModify")->click();
        expectTools(d, {"Zero", "Eins", "Two"});
        EXPECT_EQ(options->Tools[1].Execution, QStringLiteral("/bin/eins"));
        EXPECT_EQ(options->Tools[1].WorkingDir, QStringLiteral("/"));

        // Up on the first row and down on the last do nothing; a swap moves the selection with the row.
        select(d, 0);
        // Up on row 0 and Down on row 2 both fail their range checks, so the selection stays put.
        button(d, "ButtonUp")->click();
        EXPECT_EQ(selected(d), 0);
        select(d, 2);
        button(d, "ButtonDown")->click();
        EXPECT_EQ(selected(d), 2);
        expectTools(d, {"Zero", "Eins", "Two"});
        select(d, 0);
        // Trace: Zero, Eins, Two with row 0 current; Down gives Eins, Zero, Two at row 1; Down
        // gives Eins, Two, Zero at row 2; Up gives Eins, Zero, Two at row 1.
        button(d, "ButtonDown")->click();
        expectTools(d, {"Eins", "Zero", "Two"});
        EXPECT_EQ(selected(d), 1);
        button(d, "ButtonDown")->click();
        expectTools(d, {"Eins", "Two", "Zero"});
        EXPECT_EQ(selected(d), 2);
        button(d, "ButtonUp")->click();
        expectTools(d, {"Eins", "Zero", "Two"});
        // The programs moved with the captions, so whole tools were swapped.
        EXPECT_EQ(options->Tools[0].Execution, QStringLiteral("/bin/eins"));
        EXPECT_EQ(options->Tools[1].Execution, QStringLiteral("/bin/true"));

        // Delete takes the selected row and its tool; the following ones move up.
        button(d, "ButtonDelete")->click();
        // Up left row 1 current, so Delete took Zero and Two moved up to row 1.
        expectTools(d, {"Eins", "Two"});
        EXPECT_EQ(options->Tools[1].Execution, QStringLiteral("/bin/two"));
        button(d, "ButtonClose")->click();
    });
    // Execute blocks until the callback clicks Close, then rebuilds the menu.
    dialog.Execute(&menu);
    EXPECT_TRUE(ran);
    // Closing rebuilds the menu from the list.
    const QList<QAction*> items = toolItems();
    // toolItems keeps only tagged actions, so the three built-in items are not counted.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Eins"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Two"));
}

TEST_F(ToolsConfigureTest, WithoutASelectionModifyDeleteAndMovesDoNothing) {
    options->Tools = {{"A", "/bin/a", "", ""}, {"B", "/bin/b", "", ""}};
    TDlgToolsConfigure dialog(*options, prompts, images());
    whenModal([&](QWidget* d) {
        // With the current row at -1, every guard in Modify, Delete, Up and Down returns at once.
        select(d, -1);
        for (const char* name : {"ButtonModify", "ButtonDelete", "ButtonUp", "ButtonDown"}) button(d, name)->click();
        expectTools(d, {"A", "B"});
        button(d, "ButtonClose")->click();
    });
    dialog.Execute(&menu);
}

TEST_F(ToolsConfigureTest, FourToolsComeBackFromTheIniFileAsTheyWereEntered) {
    // The values mix non-ASCII text, quotes, spaces, equals signs and semicolons, plus one empty
    // working folder, and all of them must survive writing and reading the INI file.
    const QStringList tools[4] = {{"编辑器", "/usr/bin/ed", "-p \"提示 符\"", "/tmp"},
                                  {"Spaces and = signs", "tool with space", "a = b ; c", ""},
                                  {"Quotes \"here\"", "/bin/true", "", "/"},
                                  {"Last", "/bin/false", "--x=1", "/home"}};
    // The size check after loading expects the four adds to be the only tools.
    TDlgToolsConfigure dialog(*options, prompts, images());
    whenModal([&](QWidget* d) {
        for (const QStringList& tool : tools) add(d, tool);
        button(d, "ButtonClose")->click();
    });
    dialog.Execute(&menu);
    ASSERT_TRUE(options->Save());

    // A second TOptions reads the same INI file, so nothing can come from the first object's
    // memory.
    TOptionsEnvironment e;
    e.IniFileName = options->IniFileName();
    TOptions loaded(e);
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.Tools.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.Tools[i].MItemCaption, tools[i][0]);
        EXPECT_EQ(loaded.Tools[i].Execution, tools[i][1]);
        EXPECT_EQ(loaded.Tools[i].Parameters, tools[i][2]);
        EXPECT_EQ(loaded.Tools[i].WorkingDir, tools[i][3]);
    }
}

TEST_F(ToolsConfigureTest, BrowsingTakesOnlyAnExecutableAndFillsCaptionAndFolder) {
    const std::filesystem::path program = folder / "bin/my.tool.sh", text = folder / "bin/readme";
    std::filesystem::create_directories(program.parent_path());
    // fopen with "w" creates each file empty and without execute bits; only the program then gets
    // owner read, write and execute.
    for (const auto& f : {program, text}) std::fclose(std::fopen(f.c_str(), "w"));
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    TDlgToolProperties dialog(prompts);
    // Scripted answers are handed out in order: the first file picker gets readme, the second the
    // program, and the folder picker the work folder.
    prompts.answerFiles({q(text)});
    prompts.answerFiles({q(program)});
    prompts.answerFolder(q(folder / "work"));
    whenModal([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("工具项属性"));
        // readme is not executable, so the first browse shows the refusal and leaves every edit as
        // Execute filled it.
        button(d, "ButtonBrowseExecution")->click();
        EXPECT_EQ(d->findChild<QLineEdit*>("EditExecution")->text(), QStringLiteral("old"));
        button(d, "ButtonBrowseExecution")->click();
        button(d, "ButtonOK")->click();
    });
    // These are set before Execute, which copies them into the edits; the callback above runs only
    // once the dialog is shown.
    QString caption = "old", execution = "old", parameters = "-p", workingDir = "old";
    ASSERT_TRUE(dialog.Execute(caption, execution, parameters, workingDir));
    // completeBaseName drops only ".sh" from "my.tool.sh"; the parameters stay as given, since
    // browsing never touches them.
    EXPECT_EQ(caption, QStringLiteral("my.tool"));
    EXPECT_EQ(execution, q(program));
    EXPECT_EQ(parameters, QStringLiteral("-p"));
    EXPECT_EQ(workingDir, q(folder / "bin"));
    // Three prompts: the first file picker, the refusal message, and the second file picker.
    ASSERT_EQ(prompts.asked().size(), 3u);
    EXPECT_EQ(prompts.asked()[0].file.caption, QStringLiteral("选择工具的运行文件"));
    EXPECT_EQ(prompts.asked()[1].request.caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts.asked()[1].request.text, QStringLiteral("选择的文件不是一个有效的可执行文件！"));

    // The same dialog again: Execute refills the edits from the values the first run gave back, so
    // the working folder starts as the bin folder.
    whenModal([this](QWidget* d) {
        button(d, "ButtonBrowseWorkingDir")->click();
        EXPECT_EQ(d->findChild<QLineEdit*>("EditWorkingDir")->text(), q(folder / "work"));
        button(d, "ButtonCancel")->click();
    });
    EXPECT_FALSE(dialog.Execute(caption, execution, parameters, workingDir));
    EXPECT_EQ(workingDir, q(folder / "bin")) << "Cancel gives nothing back";
    EXPECT_EQ(prompts.asked().back().file.caption, QStringLiteral("选择工具的运行文件夹"));
    // The folder picker was started from the edit's text, which Execute had filled with the bin
    // folder.
    EXPECT_EQ(prompts.asked().back().file.folder, q(folder / "bin"));
}

} // namespace
