/*
 * Drives the cue list manager only through its public calls, with document 1 made current before
 * each test. The tests cover automatic numbering, deletion that keeps the selection, sorting,
 * merging, saving and loading VMK files, damaged and random input, and closing a document. Each
 * test gets its own TestFolder and a ScriptedPrompts whose asked and texts calls show which boxes
 * the manager raised. Files are written with put and read back as raw text, so the exact saved
 * layout can be compared. Load problems are checked twice: through LastLoadProblems and through
 * the number of prompts asked.
 */
#include "TCueListManager.h"

#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;
using namespace velmor;

namespace {

// Sets Length to end - start, as the program's own cues have it; for example cue("b", 40, 60) gets
// Length 20. The default kind is the same string that appears in the expected saved text.
TCueItem cue(std::string name, int32_t start, int32_t end, std::string kind = "普通", std::string text = "") {
    return {std::move(name), start, end, end - start, std::move(kind), std::move(text)};
}

// Reduces a list to its names, so that order and content can be compared in one expectation.
std::vector<std::string> names(const TCueList& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.Name);
    return out;
}

class CueLists : public ::testing::Test {
protected:
    // Every list call without a name acts on the current document, and 0 would make them all fail,
    // so each test starts with document 1.
    void SetUp() override { cues.SetCurrentWave(1); }

    // Writes the text as given into the test folder and returns the full path for the manager's
    // file calls.
    std::string put(const std::string& name, const std::string& text) {
        velmor::test::writeFile(dir / name, text);
        return (dir / name).string();
    }
    // EXPECT_TRUE does not stop the test: a refused GetList marks it failed and still returns the
    // empty copy.
    TCueList list() {
        TCueList l;
        EXPECT_TRUE(cues.GetList(l));
        return l;
    }
    // ASSERT_TRUE only leaves this helper: a refused Add skips the remaining items, but the
    // calling test keeps running.
    void addAll(std::initializer_list<TCueItem> items) {
        for (const auto& item : items) {
            int32_t index = -1;
            ASSERT_TRUE(cues.Add(item, index));
        }
    }

    // Members are built in declaration order: dir needs folder, and cues keeps a reference to
    // prompts, so this order must stay.
    velmor::test::TestFolder folder{"cue"};
    const fs::path dir = folder.path();
    ScriptedPrompts prompts;
    TCueListManager cues{prompts};
};

// Numbering is per list. Clear restarts it, and the recording has its own counter.
// MoveRecordListToCurrent carries the list, its file name and its counter to document 2, and the
// recording starts again from 0.
TEST_F(CueLists, AutomaticNamesRestartAfterClearAndRecordingNumbersApart) {
    int32_t index = -1;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cues.Add(cue("", 0, 0), index));
    // index reports the position of the added item, so the third add lands at 2.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(names(list()), (std::vector<std::string>{"标记0", "标记1", "标记2"}));
    // Only unnamed items take the next automatic number, so after this add the next one would
    // still be 3.
    ASSERT_TRUE(cues.Add(cue("named", 0, 0), index)); // a given name uses no number
    ASSERT_TRUE(cues.Clear());
    ASSERT_TRUE(cues.Add(cue("", 0, 0), index));
    EXPECT_EQ(names(list()), std::vector<std::string>{"标记0"});

    ASSERT_TRUE(cues.RecordAdd(cue("", 10, 10, "时刻"), index));
    ASSERT_TRUE(cues.RecordAdd(cue("", 20, 30, "时段"), index));
    // Saving the recording stores its file name; the move hands that name to document 2, as
    // GetFileName shows below.
    ASSERT_TRUE(cues.RecordSaveToFile((dir / "rec.vmk").string()));
    // Document 2 is empty before the move, so afterwards it holds exactly the recording's two
    // cues.
    cues.SetCurrentWave(2);
    ASSERT_TRUE(cues.MoveRecordListToCurrent());
    EXPECT_EQ(names(list()), (std::vector<std::string>{"标记0", "标记1"}));
    std::string file;
    cues.GetFileName(file);
    EXPECT_EQ(file, (dir / "rec.vmk").string());
    ASSERT_TRUE(cues.Add(cue("", 0, 0), index));
    // The counter moved with the list: the recording had used 0 and 1, so the next automatic name
    // takes 2.
    EXPECT_EQ(list().back().Name, "标记2");
    EXPECT_EQ(cues.RecordGetCount(), 0);
    ASSERT_TRUE(cues.RecordAdd(cue("", 0, 0), index));
    TCueItem item;
    ASSERT_TRUE(cues.RecordGetItem(0, item));
    EXPECT_EQ(item.Name, "标记0");

    cues.SetCurrentWave(1);
    EXPECT_EQ(cues.GetCount(), 1); // the other document's list is untouched
}

// With no current document every operation returns false and leaves neutral outputs.
TEST_F(CueLists, NoCurrentDocumentRefusesEveryListOperation) {
    cues.SetCurrentWave(0);
    int32_t index = 7;
    TCueItem item;
    TCueList l;
    std::string file = "x";
    EXPECT_FALSE(cues.Add(cue("a", 0, 1), index));
    // Even a refused Add overwrites index, here with 0.
    EXPECT_EQ(index, 0);
    // The || chains stop at the first true result, so each line only proves that the calls up to
    // the first accepted one failed; all of them are expected to be false.
    EXPECT_FALSE(cues.DeleteRange(0, 0) || cues.DeleteItems({0}) || cues.GetList(l) || cues.GetItem(0, item));
    EXPECT_FALSE(cues.SetItem(0, item) || cues.Clear() || cues.GetSelected(index) || cues.SetSelected(-1));
    EXPECT_FALSE(cues.Sort(1) || cues.Merge({0, 1}, "") || cues.MoveRecordListToCurrent());
    EXPECT_FALSE(cues.LoadFromFile(put("a.vmk", "[Cue List]\n0-0=a\n")) || cues.SaveToFile((dir / "b.vmk").string()));
    EXPECT_EQ(cues.GetCount(), 0);
    cues.GetFileName(file);
    EXPECT_EQ(file, "");
    // 65 is one past kCueListDocuments.
    cues.SetCurrentWave(65); // outside 1..64: none
    EXPECT_EQ(cues.GetCurrentWave(), 0);
    TTitleList titles;
    // The titles do not depend on a current document; there are six, one for each TCueItem field
    // in declaration order.
    ASSERT_TRUE(cues.GetTitles(titles));
    EXPECT_EQ(titles, (TTitleList{"标号", "开始", "结束", "长度", "类型", "描述"}));
}

TEST_F(CueLists, DeleteItemsInAnyOrderWithRepeatsAndKeepsTheSelection) {
    addAll({cue("a", 0, 1), cue("b", 1, 2), cue("c", 2, 3), cue("d", 3, 4), cue("e", 4, 5)});
    ASSERT_TRUE(cues.SetSelected(3));
    // With five items, index 5 is one past the end, and the whole call is refused rather than
    // partly done.
    EXPECT_FALSE(cues.DeleteItems({1, 5})); // one index outside the list: nothing removed
    EXPECT_EQ(cues.GetCount(), 5);
    // {2, 0, 2} removes c and a once each; d moves from 3 to 1 and the selection follows it.
    ASSERT_TRUE(cues.DeleteItems({2, 0, 2}));
    EXPECT_EQ(names(list()), (std::vector<std::string>{"b", "d", "e"}));
    int32_t selected = -2;
    ASSERT_TRUE(cues.GetSelected(selected));
    EXPECT_EQ(selected, 1); // still "d"
    // A range whose first index is greater than its last is refused.
    EXPECT_FALSE(cues.DeleteRange(2, 1));
    // Deleting the range that holds the selected item clears the selection to -1.
    ASSERT_TRUE(cues.DeleteRange(1, 2));
    ASSERT_TRUE(cues.GetSelected(selected));
    EXPECT_EQ(selected, -1);
    ASSERT_TRUE(cues.DeleteRange(0, 0));
    EXPECT_FALSE(cues.DeleteRange(0, 0)); // empty list
}

TEST_F(CueLists, SortTogglesOnTheSameColumnAndKeepsTheExchangeOrderOfTies) {
    addAll({cue("A", 5, 9), cue("B", 3, 9), cue("C", 5, 7), cue("D", 3, 8)});
    // Column 1 sorts by StartPos ascending. The starts are 5, 3, 5, 3, so both pairs tie: B and D
    // at 3, A and C at 5.
    ASSERT_TRUE(cues.Sort(1));
    // The exchange sort moves D before B; a stable sort would give B, D, A, C.
    EXPECT_EQ(names(list()), (std::vector<std::string>{"D", "B", "C", "A"}));
    // Sorting the same column again gives descending order, and the result is the exact reverse of
    // the ascending order, ties included.
    ASSERT_TRUE(cues.Sort(1));
    EXPECT_EQ(names(list()), (std::vector<std::string>{"A", "C", "B", "D"}));
    // Column 2 sorts by EndPos: C with 7 comes first and an item ending at 9 comes last.
    ASSERT_TRUE(cues.Sort(2));
    EXPECT_EQ(list().front().EndPos, 7);
    EXPECT_EQ(list().back().EndPos, 9);
    ASSERT_TRUE(cues.Sort(9)); // unknown column: nothing moves, but it counts as the last one
    const auto before = names(list());
    // A second Sort(9) only flips the direction; nothing moves either way.
    ASSERT_TRUE(cues.Sort(9));
    EXPECT_EQ(names(list()), before);
    // A column other than the last one starts ascending again, whatever the direction was.
    ASSERT_TRUE(cues.Sort(2)); // another column: ascending again
    EXPECT_EQ(list().front().EndPos, 7);
}

TEST_F(CueLists, TextColumnsSortByCodePage936Order) {
    // Code-point order would be 中, 啊, 标; the GB bytes order them 啊 (B0A1), 标 (B1EA), 中 (D6D0).
    addAll({cue("中", 0, 1, "b", "z"), cue("标", 0, 1, "a", "Z"), cue("啊", 0, 1, "B", "y"), cue("Zed", 0, 1, "A")});
    // Column 0 sorts names by their bytes in that code page. An ASCII byte is below any GB lead
    // byte, so Zed comes first.
    ASSERT_TRUE(cues.Sort(0));
    EXPECT_EQ(names(list()), (std::vector<std::string>{"Zed", "啊", "标", "中"}));
    // The kinds are b, a, B and A, and ascending byte order A, B, a, b puts the items in the same
    // order as the names did.
    ASSERT_TRUE(cues.Sort(4)); // case-sensitive bytes: upper case first
    EXPECT_EQ(names(list()), (std::vector<std::string>{"Zed", "啊", "标", "中"}));
    ASSERT_TRUE(cues.SetSelected(3));
    // The same column again gives descending order b, a, B, A. Zed was selected at 3 and ends at
    // 0.
    ASSERT_TRUE(cues.Sort(4));
    EXPECT_EQ(names(list()), (std::vector<std::string>{"中", "标", "啊", "Zed"}));
    int32_t selected = -1;
    ASSERT_TRUE(cues.GetSelected(selected));
    EXPECT_EQ(selected, 0); // the selection follows its item
}

TEST_F(CueLists, MergeNamesFromTheGivenOrderAndAppends) {
    addAll({cue("a", 100, 200), cue("b", 40, 60, "段落", "bee"), cue("c", 300, 400), cue("d", 10, 500, "普通", "dee"),
            cue("e", 0, 1)});
    // The merged name is "M-" followed by the given names in the given order, joined by '-'. The
    // range runs from min(10, 40) = 10 to max(500, 60) = 500, so Length is 490. Kind and
    // description are d's, which is both the first index given and the earlier start. The merged
    // items are removed and the new one is appended.
    ASSERT_TRUE(cues.Merge({3, 1}, ""));
    const TCueList l = list();
    EXPECT_EQ(names(l), (std::vector<std::string>{"a", "c", "e", "M-d-b"}));
    EXPECT_EQ(l.back(), (TCueItem{"M-d-b", 10, 500, 490, "普通", "dee"}));
    // The list is now a, c, e, M-d-b, so indexes 0 and 1 are a and c: 100..400, Length 300. A
    // given name replaces the M- form.
    ASSERT_TRUE(cues.Merge({0, 1}, "合并"));
    EXPECT_EQ(list().back(), (TCueItem{"合并", 100, 400, 300, "普通", ""}));
    // An index outside the list or an empty index list is refused; the three items e, M-d-b and
    // the merged one remain.
    EXPECT_FALSE(cues.Merge({0, 7}, ""));
    EXPECT_FALSE(cues.Merge({}, ""));
    EXPECT_EQ(cues.GetCount(), 3);
}

TEST_F(CueLists, SaveAndLoadRoundTripWithChineseTexts) {
    const std::string file = (dir / "录音 一.wav.vmk").string();
    int32_t index;
    // An unnamed cue takes automatic number 0; a '=' inside the description survives the round
    // trip.
    ASSERT_TRUE(cues.Add(cue("", 0, 44100, "段落", "第一段 = 开始"), index));
    ASSERT_TRUE(cues.Add(cue("副歌", 88200, 88200, "普通", "  注释；带分号  "), index));
    ASSERT_TRUE(cues.Add(cue("第三", 100, 400, "", "多行\n文字"), index));
    ASSERT_TRUE(cues.SaveToFile(file));
    const TCueList saved = list();

    // Loading into another document proves the items came from the file and not from document 1's
    // list.
    cues.SetCurrentWave(5);
    ASSERT_TRUE(cues.LoadFromFile(file));
    TCueList loaded = list();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], saved[0]);
    EXPECT_EQ(loaded[1].Description, "注释；带分号"); // surrounding blanks do not survive, as in every INI file
    EXPECT_EQ(loaded[2].Description, "多行 文字");
    EXPECT_TRUE(cues.LastLoadProblems().empty());
    EXPECT_TRUE(prompts.asked().empty());
    // One automatic name had been given before the save, so the counter read back from the file is
    // 1.
    ASSERT_TRUE(cues.Add(cue("", 0, 0), index));
    EXPECT_EQ(list().back().Name, "标记1"); // LastNumber came back
    std::string name;
    cues.GetFileName(name);
    EXPECT_EQ(name, file);
}

TEST_F(CueLists, ACueNamedAsTheEndMarkerReadsBackAsItself) {
    // Blanks and line breaks around a name do not survive a save, as in every INI value; the cues after it do.
    addAll({cue("KVT: NOMORE", 0, 4), cue(" KVT: NOMORE\t", 4, 8), cue("\nKVT: NOMORE\r\n", 8, 12),
            cue("\"KVT: NOMORE\"", 12, 16), cue("\"\"KVT: NOMORE\"", 16, 20), cue("KVT: NOMORE!", 20, 24)});
    const std::string file = (dir / "marker.vmk").string();
    ASSERT_TRUE(cues.SaveToFile(file));
    // The plain marker name is written in quotes, so the reader does not take it for the end of
    // the list.
    EXPECT_NE(velmor::test::readFile(file).find("\n0-0=\"KVT: NOMORE\"\n"), std::string::npos);
    cues.SetCurrentWave(2);
    ASSERT_TRUE(cues.LoadFromFile(file));
    // Trimmed names read back as the plain marker, and names that already contain quotes come back
    // unchanged.
    EXPECT_EQ(names(list()), (std::vector<std::string>{"KVT: NOMORE", "KVT: NOMORE", "KVT: NOMORE", "\"KVT: NOMORE\"",
                                                       "\"\"KVT: NOMORE\"", "KVT: NOMORE!"}));
    EXPECT_TRUE(cues.LastLoadProblems().empty());
}

TEST_F(CueLists, SaveWritesExactlyTheListAndKeepsOtherSections) {
    const std::string file = put("a.vmk", "[Other]\nx=1\n\n[Cue List]\nLastNumber=9\n0-0=old\n5-0=stale\n");
    addAll({cue("a", 0, 4), cue("b", 4, 8, "段落", "说明"), cue("c", 8, 12)});
    ASSERT_TRUE(cues.DeleteItems({0}));
    ASSERT_TRUE(cues.SaveToFile(file));
    // The cue section is rewritten completely: the old 0-0 and the stale 5-0 go, and other
    // sections stay. LastNumber is this list's counter, 0, not the file's 9. Each cue becomes six
    // keys, n-0 to n-5: name, start, end, length, kind and description. Items are renumbered from
    // 0, so b is written as cue 0.
    EXPECT_EQ(velmor::test::readFile(file), "[Other]\nx=1\n\n[Cue List]\nLastNumber=0\n"
                                            "0-0=b\n0-1=4\n0-2=8\n0-3=4\n0-4=段落\n0-5=说明\n"
                                            "1-0=c\n1-1=8\n1-2=12\n1-3=4\n1-4=普通\n1-5=\n");
}

TEST_F(CueLists, SavingAnEmptyListOrFailingLeavesTheFileAlone) {
    const std::string file = put("keep.vmk", "[Cue List]\n0-0=keep\n");
    // An empty list is not saved, and the existing file keeps its text.
    EXPECT_FALSE(cues.SaveToFile(file));
    EXPECT_EQ(velmor::test::readFile(file), "[Cue List]\n0-0=keep\n");
    addAll({cue("a", 0, 4)});
    // An empty file name is refused without a box; the single box counted below comes from the
    // next call.
    EXPECT_FALSE(cues.SaveToFile(""));

    // A folder that cannot hold the file (its parent is a file): the failure is reported, not passed over.
    EXPECT_FALSE(cues.SaveToFile(file + "/x.vmk"));
    ASSERT_EQ(prompts.asked().size(), 1u);
    // Only the fixed start of the text is checked, so the path that follows it may take any form.
    EXPECT_TRUE(prompts.texts().front().startsWith("无法保存标记列表文件："));
    EXPECT_EQ(velmor::test::readFile(file), "[Cue List]\n0-0=keep\n");
}

TEST_F(CueLists, HandWrittenFileLoadsAsTheFormatSays) {
    // A lower-case section name, CRLF line ends and a comment line are all accepted. Numbers may
    // be written with $ or 0x in hexadecimal: $10 is 16 and 0x20 is 32. Missing kind and
    // description keys read as empty.
    const std::string file = put("hand.vmk", "; written by hand\r\n"
                                             "[cue list]\r\n"
                                             "LastNumber=7\r\n"
                                             "0-0=前奏\r\n0-1=0\r\n0-2=176400\r\n0-3=176400\r\n0-4=段落\r\n0-5=钢琴\r\n"
                                             "1-0=\r\n1-1=$10\r\n1-2=0x20\r\n1-3=16\r\n"
                                             "2-0=尾声\r\n2-1=200000\r\n2-2=200000\r\n2-3=0\r\n2-4=普通\r\n");
    ASSERT_TRUE(cues.LoadFromFile(file));
    const TCueList l = list();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], (TCueItem{"前奏", 0, 176400, 176400, "段落", "钢琴"}));
    EXPECT_EQ(l[1], (TCueItem{"", 16, 32, 16, "", ""})); // an empty name is a name, not the end
    EXPECT_EQ(l[2], (TCueItem{"尾声", 200000, 200000, 0, "普通", ""}));
    EXPECT_TRUE(cues.LastLoadProblems().empty());
    int32_t index;
    ASSERT_TRUE(cues.Add(cue("", 0, 0), index));
    // LastNumber=7 from the file makes the next automatic name use 7.
    EXPECT_EQ(list().back().Name, "标记7");
}

// One damaged file, the names that should load from it, and how many problems the load should
// report.
struct DamagedCase {
    const char* name;
    const char* text;
    std::vector<std::string> loaded;
    size_t problems;
};

// Traces: a missing 2-0 stops the list, and the unread 3-* keys make one problem. A marker name
// stops the list, and cue 2 left unread is the one problem. The five problems are LastNumber -3,
// a's start -4, b's start zz, c's end past int32 and d's length -1, which is corrected. The three
// are a with its end before its start, b without a start and c without an end. Repeated keys 0-0
// and 0-1 count as two problems.
TEST_F(CueLists, DamagedFilesLoadWhatIsValidAndSaySo) {
    const DamagedCase cases[] = {
        {"a gap ends the list",
         "[Cue List]\n0-0=a\n0-1=0\n0-2=4\n1-0=b\n1-1=4\n1-2=8\n2-1=8\n3-0=d\n3-1=1\n3-2=2\n",
         {"a", "b"},
         1},
        {"a cue named as the end marker",
         "[Cue List]\n0-0=a\n0-1=0\n0-2=4\n1-0=KVT: NOMORE\n2-0=c\n2-1=0\n2-2=0\n",
         {"a"},
         1},
        {"negative and garbage numbers",
         "[Cue List]\nLastNumber=-3\n0-0=a\n0-1=-4\n0-2=8\n1-0=b\n1-1=zz\n1-2=8\n2-0=c\n2-1=0\n2-2=99999999999\n"
         "3-0=d\n3-1=4\n3-2=8\n3-3=-1\n",
         {"d"},
         5},
        {"end before start and missing positions",
         "[Cue List]\n0-0=a\n0-1=8\n0-2=4\n1-0=b\n1-2=4\n2-0=c\n2-1=4\n3-0=d\n3-1=0\n3-2=0\n",
         {"d"},
         3},
        {"repeated keys: the first wins", "[Cue List]\n0-0=a\n0-1=0\n0-2=4\n0-0=x\n0-1=9\n", {"a"}, 2},
        {"no section", "[Other]\n0-0=a\n", {}, 0},
        {"not an INI file", "\x01\x02\xff\xfe garbage = = [ ]\n[Cue List\n-0=\n", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // Every file loads even when nothing in it is usable. A case with problems shows them all
        // in exactly one box, and a clean case shows none.
        ASSERT_TRUE(cues.LoadFromFile(put("d.vmk", c.text)));
        EXPECT_EQ(names(list()), c.loaded);
        EXPECT_EQ(cues.LastLoadProblems().size(), c.problems);
        EXPECT_EQ(prompts.asked().size(), c.problems ? 1u : 0u);
    }
    const TCueList l = list();
    int32_t index;
    // LastNumber -3 is rejected, so numbering restarts at 0; the length x is replaced by 4 - 0.
    ASSERT_TRUE(cues.LoadFromFile(put("n.vmk", "[Cue List]\nLastNumber=-3\n0-0=\n0-1=0\n0-2=4\n0-3=x\n")));
    ASSERT_TRUE(cues.Add(cue("", 0, 0), index));
    EXPECT_EQ(list()[0].Length, 4); // a damaged length is worked out from the positions
    EXPECT_EQ(list().back().Name, "标记0");
}

// The list does not know the document's length: a cue past the end of the data (a file of another take, or the data
// was cut since) is kept as read, so that the next save loses neither its name nor its description.
TEST_F(CueLists, CuesPastTheEndOfTheDataAreKeptAsReadAndSavedBack) {
    const std::string text = "[Cue List]\nLastNumber=2\n"
                             "0-0=尾声\n0-1=4996\n0-2=5001\n0-3=5\n0-4=段落\n0-5=录完后剪掉了\n"
                             "1-0=b\n1-1=2147483000\n1-2=2147483640\n1-3=640\n1-4=普通\n1-5=\n";
    const std::string file = put("past.vmk", text);
    ASSERT_TRUE(cues.LoadFromFile(file));
    EXPECT_EQ(list(), (TCueList{{"尾声", 4996, 5001, 5, "段落", "录完后剪掉了"},
                                {"b", 2147483000, 2147483640, 640, "普通", ""}}));
    EXPECT_TRUE(cues.LastLoadProblems().empty());
    EXPECT_TRUE(prompts.asked().empty());
    ASSERT_TRUE(cues.SaveToFile(file));
    // The saved text equals the loaded text byte for byte, LastNumber=2 and key order included.
    EXPECT_EQ(velmor::test::readFile(file), text);
}

TEST_F(CueLists, RandomBytesNeverCrashTheLoader) {
    // The fixed seed gives the same 200 inputs on every run. Three bytes in four come from the
    // format's own tokens and the rest may be any byte. Only the invariant 0 <= start <= end is
    // checked for each kept cue.
    std::mt19937 gen(7);
    const std::string alphabet = "[]=-0123456789\n\r LastNumberCue List;KVT: NOMORE\xe6\xa0\x87$x";
    for (int round = 0; round < 200; ++round) {
        std::string text = "[Cue List]\n";
        const size_t length = gen() % 400;
        for (size_t i = 0; i < length; ++i) text += gen() % 4 ? alphabet[gen() % alphabet.size()] : char(gen() & 0xff);
        prompts.clear();
        ASSERT_TRUE(cues.LoadFromFile(put("r.vmk", text)));
        for (const TCueItem& c : list()) {
            EXPECT_LE(0, c.StartPos);
            EXPECT_LE(c.StartPos, c.EndPos);
        }
    }
}

TEST_F(CueLists, AnUnreadableFileIsRefusedAndTheListKept) {
    addAll({cue("keep", 0, 4)});
    fs::create_directories(dir / "folder.vmk");
    // A folder named like a cue file cannot be read: the load is refused with one box and the
    // previous list stays.
    EXPECT_FALSE(cues.LoadFromFile((dir / "folder.vmk").string()));
    EXPECT_EQ(names(list()), std::vector<std::string>{"keep"});
    EXPECT_EQ(prompts.asked().size(), 1u);
    // A file that does not exist reads as an empty list, as the format's reader does.
    ASSERT_TRUE(cues.LoadFromFile((dir / "none.vmk").string()));
    EXPECT_EQ(cues.GetCount(), 0);
}

TEST_F(CueLists, ClosingADocumentForgetsItsCueFile) {
    addAll({cue("a", 0, 4)});
    ASSERT_TRUE(cues.SaveToFile((dir / "a.vmk").string()));
    // Closing the current document empties its list, forgets its file name and restarts its
    // numbering at 0, while later calls still act on document 1.
    cues.CloseWave(1);
    std::string file;
    cues.GetFileName(file);
    EXPECT_EQ(file, "");
    EXPECT_EQ(cues.GetCount(), 0);
    int32_t index;
    ASSERT_TRUE(cues.Add(cue("", 0, 0), index));
    EXPECT_EQ(list()[0].Name, "标记0");
}

} // namespace
