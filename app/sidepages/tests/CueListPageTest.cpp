// The cue-list page in the main window offscreen, over the real document manager, WavIO.so and real cue files:
// the commit rules of the edit fields, save-as with and without the suggested name, the offer after an open and the
// question before a close with their "no more" options, merge, sort, and the cue lists of closing documents.
#include "FormMainFixture.h"
#include "IniFile.h"
#include "TabSheetCueList.h"
#include "TestFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

namespace {

constexpr int64_t kData = 16000; // 8000 frames of 16-bit mono

// Each test gets a fresh main window from FormMainFixture, with scripted prompts (f.prompts),
// options and the window's commands.
class CueListPage : public ::testing::Test {
protected:
    // Shows the window and waits until it is exposed, so row and header geometry are valid for the
    // simulated mouse clicks.
    CueListPage() {
        window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    // The offscreen platform activates no window, so focus changes are sent to the fields as they would arrive.
    static void enter(QWidget* field) {
        // The reasons differ only to look like a click in and a Tab out; the page sees just the
        // focus event.
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(field, &in);
    }
    static void leave(QWidget* field) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }
    TFormMain& window() { return *f.window; }
    TabSheetCueList& page() { return *window().CueListPage(); }
    TCueListManager& cues() { return *window().Manager().CueListManager(); }
    template <typename T = QWidget> T* child(const char* name) { return window().findChild<T*>(name); }
    QTreeWidget* list() { return child<QTreeWidget>("ListViewCueList"); }
    fs::path openWave(const std::string& name) {
        const fs::path file = f.wave(name, {});
        f.open(file);
        return file;
    }
    void uncoverEditArea() {
        // The Edit command toggles the edit area, as the last test shows, so it is triggered only
        // while the area is hidden.
        if (!page().CueEditorShown) f.command("MItemCueListEdit")->trigger();
    }
    void select(int64_t start, int64_t end) {
        // The selection goes straight into the active document's view. addCue builds its cue from
        // that selection.
        window().Manager().ChangeView([&](WaveObjectView& v) { return v.SetSelection(start, end); });
    }
    void addCue(int64_t start, int64_t end) {
        select(start, end);
        f.command("MItemCueListAdd")->trigger();
    }
    // Reads the cue stored in the manager at that index, not the text of a list row.
    TCueItem cue(int index) {
        TCueItem item;
        cues().GetItem(index, item);
        return item;
    }
    void clickRow(int row) {
        QTreeWidgetItem* item = list()->topLevelItem(row);
        const QRect r = list()->visualItemRect(item);
        // Clicks five pixels into the row, because the row is wider than the narrow page.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 5, r.center().y()));
    }

    FormMainFixture f;
};

// Each row: the field, what is typed, and the cue (start 400, end 800, length 400) afterwards.
TEST_F(CueListPage, AFieldCommitsOnEnterByTheTableAndGivesTheShortcutsBack) {
    openWave("a.wav");
    uncoverEditArea();
    addCue(400, 800);
    struct Row {
        const char* field;
        const char* typed;
        int32_t start, end, length;
        const char* name;
    };
    const Row rows[] = {
        {"EditCueStart", "600", 600, 800, 200, "标记0"},
        {"EditCueStart", "99999999", kData, kData, 0, "标记0"},
        {"EditCueStart", "abc", 400, 800, 400, "标记0"},
        {"EditCueEnd", "200", 200, 200, 0, "标记0"},
        {"EditCueEnd", "20000", 400, kData, kData - 400, "标记0"},
        {"EditCueRange", "999999", 400, kData, kData - 400, "标记0"},
        {"EditCueRange", "100", 400, 500, 100, "标记0"},
        {"EditCueName", "第一段 开场", 400, 800, 400, "第一段 开场"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.field) + " <- " + r.typed);
        // Each row begins from the same stored cue, so no row depends on the one before.
        cues().SetItem(0, {"标记0", 400, 800, 400, "普通", ""});
        window().RefreshCueView();
        clickRow(0);
        auto* field = child<QLineEdit>(r.field);
        enter(field);
        ASSERT_TRUE(page().CueEditing);
        // While a field is being edited, the editing shortcuts are empty, so keys such as Delete
        // and the arrows reach the field. Return gives them back.
        EXPECT_TRUE(f.command("MItemEditDelete")->shortcut().isEmpty());
        EXPECT_TRUE(f.command("MItemEditPositionLeft")->shortcut().isEmpty());
        field->setText(QString::fromUtf8(r.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(page().CueEditing);
        EXPECT_EQ(f.command("MItemEditDelete")->shortcut().toString(), "Del");
        EXPECT_EQ(f.command("MItemEditSelectEnd")->shortcut().toString(), "Shift+End");
        const TCueItem c = cue(0);
        EXPECT_EQ(c.StartPos, r.start);
        EXPECT_EQ(c.EndPos, r.end);
        EXPECT_EQ(c.Length, r.length);
        EXPECT_EQ(c.Name, r.name);
        // The list row shows the stored name, so the commit also refreshed the list.
        EXPECT_EQ(list()->topLevelItem(0)->text(0), QString::fromStdString(c.Name));
    }
}

TEST_F(CueListPage, EscapeReloadsTheFieldsAndLeavingAFieldWithoutACueStoresNothing) {
    openWave("a.wav");
    uncoverEditArea();
    addCue(400, 800);
    clickRow(0);
    auto* name = child<QLineEdit>("EditCueName");
    enter(name);
    name->setText("不要");
    QTest::keyClick(name, Qt::Key_Escape);
    // Escape leaves the stored name as it was and reloads the field from the cue.
    EXPECT_TRUE(page().CueEditCancelled);
    EXPECT_EQ(name->text(), "标记0");
    EXPECT_EQ(cue(0).Name, "标记0");
    EXPECT_EQ(f.command("MItemEditPositionHome")->shortcut().toString(), "Home");

    // The type box takes any text typed into it.
    auto* type = child<QComboBox>("ComboBoxCueType");
    // The combo box's own line edit gets the focus event, since that is where typing happens.
    enter(type->lineEdit());
    type->setEditText("片尾");
    QTest::keyClick(type->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(cue(0).Kind, "片尾");
    EXPECT_FALSE(page().CueEditing);

    // With no cue selected, a value typed into a field is stored nowhere: the cue still starts at
    // 400 after leaving the field.
    cues().SetSelected(-1);
    auto* start = child<QLineEdit>("EditCueStart");
    enter(start);
    start->setText("0");
    leave(start); // leaving the field closes it
    enter(child<QLineEdit>("EditCueComment"));
    EXPECT_EQ(cue(0).StartPos, 400);
    QTest::keyClick(child<QLineEdit>("EditCueComment"), Qt::Key_Return);
    // Return in another field still ends editing and restores the shortcuts, with no cue selected.
    EXPECT_EQ(f.command("MItemEditDelete")->shortcut().toString(), "Del");
    EXPECT_FALSE(page().CueEditing);
}

TEST_F(CueListPage, SavingUnderTheSuggestedNameAsksNothingAndAnotherNameAsksFirst) {
    const fs::path wave = openWave("录音 一.wav");
    addCue(0, 200);
    // The suggested name is the audio file's full path with .vmk appended.
    const QString suggested = QString::fromStdString(wave.string()) + ".vmk";

    f.prompts.answerFiles({suggested});
    f.command("MItemCueListSaveAs")->trigger();
    // No question was asked for the suggested name.
    EXPECT_TRUE(f.prompts.texts().isEmpty());
    EXPECT_EQ(IniFile(suggested.toStdString()).readString("Cue List", "0-0", ""), "标记0");

    const fs::path other = f.root() / "其它.vmk";
    f.prompts.answerFiles({QString::fromStdString(other.string())});
    // The No answer belongs to the question about a name other than the suggested one, and nothing
    // is written.
    f.prompts.answer(PromptAnswer::No);
    f.command("MItemCueListSaveAs")->trigger();
    ASSERT_EQ(f.prompts.texts().size(), 1);
    EXPECT_TRUE(f.prompts.texts()[0].startsWith("你没有使用建议的标记文件名"));
    EXPECT_FALSE(fs::exists(other));

    // A name in another case is another file on Linux; a name without ".vmk" gets it and never hits the audio.
    const std::string upper = (f.root() / "录音 一.WAV.vmk").string();
    f.prompts.answerFiles({QString::fromStdString(upper)});
    f.prompts.answer(PromptAnswer::Yes);
    f.command("MItemCueListSaveAs")->trigger();
    // Yes to that question writes the file in the other case; the second recorded text is that
    // question.
    EXPECT_EQ(f.prompts.texts().size(), 2);
    EXPECT_TRUE(fs::exists(upper));
    const std::string audio = readFile(wave);
    f.prompts.answerFiles({QString::fromStdString(wave.string())});
    // The audio path with .vmk appended equals the suggested name, so no third question is asked
    // and the audio file keeps its bytes.
    f.command("MItemCueListSaveAs")->trigger();
    EXPECT_EQ(f.prompts.texts().size(), 2);
    EXPECT_EQ(readFile(wave), audio);
}

TEST_F(CueListPage, TheOfferOpensTheCueFileAndTheNoMoreOptionsDecideWithoutAsking) {
    const fs::path wave = f.wave("a.wav", {});
    const std::string vmk = wave.string() + ".vmk";
    // A cue file next to the audio, holding one cue (name 旧标记, start 10, end 20), to be offered on
    // open.
    writeFile(vmk, "[Cue List]\nLastNumber=1\n0-0=旧标记\n0-1=10\n0-2=20\n0-3=10\n0-4=普通\n0-5=\n");

    // Answers the open offer with Yes and leaves its "no more" box unticked, so the options stay
    // unset.
    f.prompts.answerNoMore(PromptAnswer::Yes, false);
    f.open(wave);
    EXPECT_EQ(f.prompts.texts(), QStringList{"发现存在相应的标记列表（VMK）文件，是否打开？"});
    EXPECT_EQ(cues().GetCount(), 1);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), "旧标记");
    EXPECT_FALSE(f.options->NoMoreCueListOpenSaveTips);

    // Ticking "no more" with No stores both options: the list is neither saved nor kept.
    f.prompts.clear();
    addCue(0, 100);
    f.prompts.answerNoMore(PromptAnswer::No, true);
    f.command("MItemFileClose")->trigger();
    EXPECT_EQ(f.prompts.texts(), QStringList{"是否保存相关的标记列表？"});
    EXPECT_TRUE(f.options->NoMoreCueListOpenSaveTips);
    EXPECT_EQ(f.options->NoMoreCueListOpenSaveTipsAction, 0);
    // No key 1-0 in the cue file means the second cue was not saved into it.
    EXPECT_EQ(IniFile(vmk).readString("Cue List", "1-0", "none"), "none");

    f.prompts.clear();
    // With the stored "no more" choice, the open asks nothing and loads no cues from the file, and
    // the close asks nothing and saves nothing. The reopen after it still finds no cues.
    f.open(wave);
    EXPECT_TRUE(f.prompts.texts().isEmpty());
    EXPECT_EQ(cues().GetCount(), 0);
    addCue(0, 100);
    f.command("MItemFileClose")->trigger();
    EXPECT_TRUE(f.prompts.texts().isEmpty());
    EXPECT_TRUE(window().Manager().NoActiveWave());
    f.open(wave);
    EXPECT_EQ(cues().GetCount(), 0);
}

TEST_F(CueListPage, MergeNeedsTwoRowsAndASecondHeaderClickReverses) {
    openWave("a.wav");
    addCue(800, 1000);
    addCue(0, 200);
    addCue(400, 600);
    list()->clearSelection();
    list()->topLevelItem(1)->setSelected(true);
    // With one row selected, Merge changes nothing.
    f.command("MItemCueListMerge")->trigger();
    EXPECT_EQ(cues().GetCount(), 3);

    QHeaderView* header = list()->header();
    const int x = header->sectionViewportPosition(1) + 5;
    // Clicks the header of column 1, the start column. The first click sorts the stored cues by
    // start ascending and the second reverses them; the manager's order changes, not only the
    // view's.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ((std::vector{cue(0).StartPos, cue(1).StartPos, cue(2).StartPos}), (std::vector<int32_t>{0, 400, 800}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ((std::vector{cue(0).StartPos, cue(1).StartPos, cue(2).StartPos}), (std::vector<int32_t>{800, 400, 0}));
    EXPECT_EQ(list()->topLevelItem(0)->text(1), "800");

    list()->topLevelItem(0)->setSelected(true);
    list()->topLevelItem(2)->setSelected(true);
    f.command("MItemCueListMerge")->trigger();
    ASSERT_EQ(cues().GetCount(), 2);
    // Rows 0 and 2 (starts 800 and 0) become one cue from 0 to 1000. The untouched cue at 400 now
    // comes first.
    EXPECT_EQ(cue(0).StartPos, 400);
    EXPECT_EQ(cue(1).StartPos, 0);
    EXPECT_EQ(cue(1).EndPos, 1000);

    // Clear asks first: No keeps both cues and Yes empties the manager and the list.
    f.prompts.answer(PromptAnswer::No);
    f.command("MItemCueListClear")->trigger();
    EXPECT_EQ(cues().GetCount(), 2);
    f.prompts.answer(PromptAnswer::Yes);
    f.command("MItemCueListClear")->trigger();
    EXPECT_EQ(cues().GetCount(), 0);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
}

TEST_F(CueListPage, ADoubleClickSelectsTheCueInTheWave) {
    openWave("a.wav");
    addCue(1000, 3000);
    select(0, 0);
    // The row is wider than the narrow page: click near its left end.
    const QRect r = list()->visualItemRect(list()->topLevelItem(0));
    const QPoint at(r.left() + 5, r.center().y());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
    // The first click selects the row, and the double-click then makes the cue's range the
    // document's selection; the status bar shows its start.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    TWaveRegionRecord region{};
    window().Manager().ActiveView().GetRegion(region);
    EXPECT_EQ(region.SelStart, 1000u);
    EXPECT_EQ(region.SelEnd, 3000u);
    EXPECT_EQ(window().findChild<QLabel*>("STTSelBegin")->text(), "1000");
}

// A close that does not happen (Cancel at the save question) leaves the document with its cues.
TEST_F(CueListPage, ACancelledCloseKeepsTheCues) {
    openWave("a.wav");
    addCue(0, 200);
    addCue(200, 400);
    // Marking the audio unsaved makes the close ask the save question that the Cancel answers.
    window().Manager().ChangeView([](WaveObjectView& v) { return v.SetSaved(false); });
    // Answers the cue-list question with No, so the close goes on to the document's save question,
    // which is then cancelled.
    f.prompts.answerNoMore(PromptAnswer::No, false);
    f.prompts.answer(PromptAnswer::Cancel);
    f.command("MItemFileClose")->trigger();
    ASSERT_FALSE(window().Manager().NoActiveWave());
    EXPECT_EQ(cues().GetCount(), 2);
    EXPECT_EQ(list()->topLevelItemCount(), 2);

    f.prompts.answerNoMore(PromptAnswer::No, false);
    f.prompts.answer(PromptAnswer::Cancel);
    // Closing the main window runs the same questions and is cancelled the same way.
    window().close();
    EXPECT_EQ(cues().GetCount(), 2);
}

// Every close path empties the cue slot, so the document that takes its number next starts without cues.
TEST_F(CueListPage, CloseOthersAndCloseAllLeaveNoCuesForTheNextDocumentOfThatNumber) {
    openWave("a.wav");
    addCue(0, 200);
    openWave("b.wav");
    ASSERT_EQ(window().Manager().GetActiveWave(), 2);
    f.prompts.answerNoMore(PromptAnswer::No, false);
    // The active document b (slot 2) stays open, so only a in slot 1 is closed, and its cue list
    // is asked about.
    f.command("MItemFileCloseAllExceptCurrent")->trigger();
    EXPECT_EQ(f.prompts.texts(), QStringList{"是否保存相关的标记列表？"});
    openWave("c.wav");
    // The new document reuses slot 1, the number a had.
    ASSERT_EQ(window().Manager().GetActiveWave(), 1);
    EXPECT_EQ(cues().GetCount(), 0);
    EXPECT_EQ(list()->topLevelItemCount(), 0);

    addCue(0, 200);
    f.prompts.answerNoMore(PromptAnswer::No, false);
    f.command("MItemFileCloseAll")->trigger();
    openWave("d.wav");
    EXPECT_EQ(cues().GetCount(), 0);
}

TEST_F(CueListPage, ThePageFollowsTheActiveDocumentAndStartsCovered) {
    // With no document open, the page and its commands are disabled and the edit area is hidden.
    EXPECT_FALSE(page().isEnabled());
    EXPECT_FALSE(f.command("MItemCueListAdd")->isEnabled());
    EXPECT_FALSE(child("PanelCueEdit")->isVisible());
    // Covered, the edit area has made no fields yet.
    EXPECT_EQ(child("EditCueStart"), nullptr);
    EXPECT_EQ(list()->headerItem()->text(0), "标号");
    openWave("a.wav");
    EXPECT_TRUE(page().isEnabled());
    EXPECT_TRUE(f.command("PPMItemCueListDelete")->isEnabled());
    f.command("MItemCueListEdit")->trigger();
    EXPECT_TRUE(child("PanelCueEdit")->isVisible());
    // The range field's label reads 长度 once the edit area has been built.
    EXPECT_EQ(child<QLabel>("LabelCueRange")->text(), "长度");
    f.command("MItemCueListEdit")->trigger();
    EXPECT_FALSE(child("PanelCueEdit")->isVisible());
}

} // namespace
