/*
 * Tests the plug-in manager against fixture libraries in a fixture folder, after first testing the
 * text helpers for filters, extensions and tool button captions on their own. SetUp loads the
 * folder, checks the slot count, builds every slot's UI and filters in slot order, then clears the
 * folder's log. The fixture libraries write their entry calls into that log, RecordingUI writes
 * its freeing there, and the hooks from installHooks write before and after lines. Each transcript
 * therefore shows the order of hooks, entry calls and freeing. Variables set through the folder
 * make chosen libraries fail or set the result an entry returns.
 */
#include "HostAbout.h"
#include "PlugInFilter.h"
#include "PlugInUI.h"
#include "ProgressWindow.h"
#include "ScriptedPrompts.h"
#include "TPlugInManager.h"
#include "UIFixtureFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

using namespace velmor;
using velmor::test::UIFixtureFolder;

namespace {

// Only the version, operation, kind and data are set; every other field, Result and the callbacks
// among them, stays zero.
THostPluginInterfaceRecord record(int32_t Operation, int32_t DataKind, void* Data = nullptr, int32_t DataSize = 0) {
    THostPluginInterfaceRecord rec{};
    rec.Version = kInterfaceVersion;
    rec.Operation = Operation;
    rec.DataKind = DataKind;
    rec.Data = Data;
    rec.DataSize = DataSize;
    return rec;
}

// RTLD_NOLOAD makes dlopen report a library already in the process without loading it. A found
// handle raises its reference count, so it is closed again at once.
bool isLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// ---- texts

TEST(PlugInFilterText, PairsGoInFrontOrBehind) {
    // A true flag puts the pair in front and false puts it behind: A, then B behind, then C in
    // front gives C, A, B. NameFilters turns each pair into "description (masks)", with the
    // semicolons becoming spaces.
    QString filter;
    AddFilterPair(filter, "A(*.a)", "*.a", true);
    EXPECT_EQ(filter, "A(*.a)|*.a");
    AddFilterPair(filter, "B(*.b)", "*.b", false);
    AddFilterPair(filter, "C(*.c)", "*.c;*.cc", true);
    EXPECT_EQ(filter, "C(*.c)|*.c;*.cc|A(*.a)|*.a|B(*.b)|*.b");
    EXPECT_EQ(FirstFilterField(filter), "C(*.c)");
    EXPECT_EQ(NameFilters(filter), QStringList({"C(*.c) (*.c *.cc)", "A(*.a) (*.a)", "B(*.b) (*.b)"}));
}

// One row: a path, semicolon-separated masks, and whether the path's extension is one of the
// masks.
struct ExtensionCase {
    const char* fileName;
    const char* masks;
    bool matches;
};

// Matching ignores case on both sides and spaces after a semicolon. It takes the extension from
// the last dot of the last path part, and it needs a whole mask. An empty extension matches no
// mask, not even "*.".
const ExtensionCase kExtensionCases[] = {
    {"/music/song.mp3", "*.mp3;*.mpa", true},
    {"/music/SONG.Mp3", "*.mp3;*.mpa", true},
    {"/music/song.mpa", "*.MP3; *.MPA", true},
    {"/music/song.mp", "*.mp3;*.mpa", false}, // a part of a mask is no match
    {"/music/song.p3", "*.mp3", false},
    {"/music/song", "*.mp3", false}, // no extension matches none
    {"/music.d/song", "*.d", false}, // the dot of a folder is no extension
    {"/music/song.", "*.", false},
    {"/music/song.flac", "*.fla", false},
    {"/music/a.b.wav", "*.wav", true},
};

TEST(PlugInFilterText, ExtensionsMatchWholeMasksOnly) {
    for (const auto& c : kExtensionCases)
        EXPECT_EQ(MasksHoldExtension(c.masks, FileExtension(c.fileName)), c.matches) << c.fileName << " " << c.masks;
}

// A typed extension moves the save to another pair only when that pair alone holds it; the chosen pair otherwise.
TEST(PlugInFilterText, ATypedExtensionChoosesTheOnePairThatHoldsIt) {
    // Pairs are numbered from 0: M 0, F 1, W 2, P 3, Q 4, and the all-files pair 5.
    const QString filter = "M|*.mpc|F|*.flac;*.fla|W|*.wav|P|*.mp3|Q|*.MP3;*.mp2|任何文件 (*.*)|*.*";
    const struct {
        int chosen;
        const char* fileName;
        int pair;
    } cases[] = {
        {0, "/r/rec.wav", 2}, {5, "/r/rec.WAV", 2}, {2, "/r/rec.fla", 1},  {1, "/r/rec.flac", 1},
        {0, "/r/rec.mp3", 0}, {4, "/r/rec.mp2", 4}, {3, "/r/rec.mp2", 4},  {0, "/r/rec.xyz", 0},
        {2, "/r/rec", 2},     {0, "/r.wav/rec", 0}, {-1, "/r/rec.wav", 2}, {9, "/r/rec.pcm", 9},
    };
    // Chosen 0 with rec.wav gives 2, because only W holds .wav. Chosen 0 with rec.mp3 stays 0,
    // because both P and Q hold it. Chosen 3 with rec.mp2 gives 4, because only Q holds .mp2. A
    // chosen -1 still moves to the one holder. An unheld extension, 9, or no extension keeps the
    // chosen number.
    for (const auto& c : cases)
        EXPECT_EQ(SavePairFor(filter, c.chosen, c.fileName), c.pair) << c.chosen << " " << c.fileName;
    // The first pair holding the extension wins: .MP3 gives 3 though Q holds it too. An empty or
    // unheld extension gives -1.
    EXPECT_EQ(FilterPairOf(filter, ".MP3"), 3);
    EXPECT_EQ(FilterPairOf(filter, ".wav"), 2);
    EXPECT_EQ(FilterPairOf(filter, ""), -1);
    EXPECT_EQ(FilterPairOf(filter, ".ogg"), -1);
}

// Only one trailing "..." is cut, so "...." leaves ".", and dots inside the text stay.
TEST(PlugInFilterText, ToolButtonCaptionDropsATrailingEllipsisOnly) {
    EXPECT_EQ(ToolButtonCaption("回声..."), "回声");
    EXPECT_EQ(ToolButtonCaption("回声"), "回声");
    EXPECT_EQ(ToolButtonCaption("a...b"), "a...b");
    EXPECT_EQ(ToolButtonCaption("...."), ".");
    EXPECT_EQ(ToolButtonCaption(""), "");
}

// ---- the manager with the fixture plug-ins

// Records what the manager asks of the widgets; its freeing goes into the fixtures' log, so that it shows up in
// order with the library calls.
struct RecordingUI : PlugInUI {
    explicit RecordingUI(const UIFixtureFolder& f) : folder(f) {}
    void AddAboutItem(int Slot, const QString& Group, const QString& Caption) override {
        abouts.push_back(QString::number(Slot) + ' ' + Group + ' ' + Caption);
    }
    void AddProcessCommand(const PlugInCommandUI& Command) override { commands.push_back(Command); }
    void ShowToolButtonCaptions(bool Show) override { captionSwitches.push_back(Show); }
    // Logs whether Effects24.so is still loaded at the moment the manager frees the widgets, which
    // shows the order of the two steps during unloading.
    void FreeObjects() override {
        folder.note("UI free, library loaded " + std::to_string(isLoaded((folder.plugIn() / "Effects24.so").string())));
    }

    const UIFixtureFolder& folder;
    std::vector<QString> abouts;
    std::vector<PlugInCommandUI> commands;
    std::vector<bool> captionSwitches;
};

class PlugInDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetSignature(plugInSignature());
        ASSERT_TRUE(manager.LoadPlugIns(folder.plugIn()));
        int count = 0;
        manager.GetCount(count);
        ASSERT_EQ(count, UIFixtureFolder::kSlotCount);
        // Slots run from 1 to the count, matching the loading order BuildPlugInUI expects.
        for (int i = 1; i <= count; ++i) manager.BuildPlugInUI(i, &ui, &openFilter, &saveFilter);
        // Drops the calls made while loading, so each test's transcript holds only its own calls.
        folder.clearLog();
    }
    // Maps an entry ordinal of Effects24.so to its slot. The about list shows effect 1 in slot 4,
    // so ordinal 2 is slot 5.
    static int effect(int ordinal) { return UIFixtureFolder::kFirstEffectSlot + ordinal - 1; }
    static std::string call(int ordinal, const std::string& what) {
        return "Effects24.so " + std::to_string(ordinal) + " " + what;
    }

    // Hooks that log and hand over the record, as the document manager's do.
    void installHooks(int32_t cancel = 0) {
        // Each run resets rec.Result and hands rec to the manager again, so every command starts
        // from Result 0. The after hook can then tell whether it got this record.
        manager.SetBeforeProcess([this, cancel](int32_t& Cancel, const TPluginInfoRecord& Info) {
            folder.note("before " + Info.MenuCaption.str());
            rec.Result = 0;
            manager.SetProcessData(&rec, kInterfaceRecordSize);
            Cancel = cancel;
        });
        // Logs the entry's Result argument, rec.Result, 1 when the record is rec, and the size.
        // That size is kInterfaceRecordSize, the 88 in the transcripts.
        manager.SetAfterProcess([this](int32_t Result, THostPluginInterfaceRecord* Rec, int32_t Size) {
            folder.note("after " + std::to_string(Result) + " " + std::to_string(Rec->Result) + " " +
                        std::to_string(Rec == &rec) + " " + std::to_string(Size));
        });
    }

    UIFixtureFolder folder{VELMOR_UI_FIXTURE_DIR};
    ScriptedPrompts prompts;
    RecordingUI ui{folder}; // outlives the manager, which frees the plug-in objects through it
    TPlugInManager manager{prompts};
    QString openFilter, saveFilter;
    // A processing record for a wave object, shared by the hooks and the tests.
    THostPluginInterfaceRecord rec = record(poProcess, pkWaveObject);
};

// Slots are built as Alpha, Beta, Gamma, so a pair that appears before an earlier slot's pair was
// added in front.
TEST_F(PlugInDispatch, FiltersFollowLoadingOrderAndTheFirstFlags) {
    EXPECT_EQ(openFilter, "Beta(*.mp3)|*.MP3|Alpha音频(*.mp3;*.mpa)|*.mp3;*.mpa");
    EXPECT_EQ(saveFilter, "Gamma(*.gam)|*.gam|Alpha音频(*.mp3;*.mpa)|*.mp3;*.mpa|Beta(*.mp3)|*.MP3");
}

TEST_F(PlugInDispatch, AboutItemsAndCommandsComeInSlotOrder) {
    EXPECT_EQ(ui.abouts,
              std::vector<QString>({"1 编解码 关于CodecA.so", "2 编解码 关于CodecB.so", "3 编解码 关于CodecC.so",
                                    "4 音量 关于效果1", "5 立体声 关于效果2", "6 生成 关于效果3"}));
    ASSERT_EQ(ui.commands.size(), 24u);
    const PlugInCommandUI& first = ui.commands[0];
    EXPECT_EQ(first.Slot, effect(1));
    EXPECT_EQ(first.Group, "音量");
    EXPECT_EQ(first.MenuCaption, "效果1...");
    // The button caption is the menu caption without its trailing ellipsis.
    EXPECT_EQ(first.ButtonCaption, "效果1");
    EXPECT_EQ(first.MenuHint, "菜单提示1");
    EXPECT_EQ(first.ButtonHint, "按钮提示1");
    EXPECT_EQ(first.GlyphName, "GLYPH32");
    EXPECT_NE(first.Resources, nullptr);
    EXPECT_FALSE(first.ShowCaptions);
    EXPECT_EQ(ui.commands[1].ButtonCaption, "效果2");
    EXPECT_TRUE(ui.commands[4].MenuCaption.isEmpty()); // a button without a menu item
    EXPECT_EQ(ui.commands[4].ButtonCaption, "");

    // The switch goes to the UI the slots were built with, and commands built later carry it.
    manager.DisplayToolButtonName(true);
    EXPECT_EQ(ui.captionSwitches, std::vector<bool>({true}));
    RecordingUI later{folder};
    manager.BuildPlugInUI(effect(6), &later, nullptr, nullptr);
    ASSERT_EQ(later.commands.size(), 1u);
    EXPECT_TRUE(later.commands[0].ShowCaptions);
    manager.UnloadPlugIns(); // before `later` goes: the manager frees the plug-in objects through it
}

TEST_F(PlugInDispatch, ClickRunsTheEntryBetweenTheHooks) {
    installHooks();
    manager.PlugInClick(effect(2));
    EXPECT_EQ(folder.transcript(),
              std::vector<std::string>({"before 效果2", call(2, "execute 88 op 0"), "after 0 0 1 88"}));
    TLastFilterInfo last;
    ASSERT_TRUE(manager.GetLastFilterInfo(last));
    EXPECT_EQ(last.Caption, "效果2");
    EXPECT_EQ(last.Slot, effect(2));

    // A failed command is still the one Repeat runs.
    folder.clearLog();
    // From here the fixture entries return 1, which the after hook sees both as the argument and
    // in rec.Result. Repeat still reports true for the failed command.
    folder.setVariable("VELMOR_UI_FIXTURE_RESULT", "1");
    manager.PlugInClick(effect(3));
    EXPECT_EQ(manager.GetLastResult(), 1);
    EXPECT_TRUE(manager.RepeatLastFilter());
    EXPECT_EQ(folder.transcript(),
              std::vector<std::string>({"before 效果3...", call(3, "execute 88 op 0"), "after 1 1 1 88",
                                        "before 效果3...", call(3, "execute 88 op 0"), "after 1 1 1 88"}));
}

// The canceled command logs only its before line and does not replace effect 2 as the last
// command. Repeat then runs effect 2, is canceled too, and returns false.
TEST_F(PlugInDispatch, CancelInTheBeforeHookCallsNothing) {
    installHooks();
    manager.PlugInClick(effect(2));
    installHooks(1);
    folder.clearLog();
    manager.PlugInClick(effect(4));
    EXPECT_FALSE(manager.RepeatLastFilter());
    EXPECT_EQ(folder.transcript(), std::vector<std::string>({"before 效果4", "before 效果2"}));
    TLastFilterInfo last;
    manager.GetLastFilterInfo(last);
    EXPECT_EQ(last.Slot, effect(2));
}

// With no command yet, Repeat returns true and runs nothing. Slot 0, a slot past the count and -1
// reach neither a hook nor an entry.
TEST_F(PlugInDispatch, RepeatBeforeAnyCommandAndUnknownSlotsDoNothing) {
    installHooks();
    EXPECT_TRUE(manager.RepeatLastFilter());
    manager.PlugInClick(0);
    manager.PlugInClick(UIFixtureFolder::kSlotCount + 1);
    manager.AboutClick(-1);
    EXPECT_TRUE(folder.transcript().empty());
}

// For entry 23 the manager reports result 1, writes prFailed into rec.Result, and still calls the
// after hook.
TEST_F(PlugInDispatch, AnEntryThatThrowsCountsAsFailed) {
    installHooks();
    manager.PlugInClick(effect(23));
    EXPECT_EQ(manager.GetLastResult(), 1);
    EXPECT_EQ(rec.Result, prFailed);
    EXPECT_EQ(folder.transcript(),
              std::vector<std::string>({"before 效果23...", call(23, "execute 88 op 0"), "after 1 1 1 88"}));
}

// Host callback of the about record: it answers every service with Result 0 and hands hsShowAbout
// data to AnswerShowAbout, which reaches the handler set by the test.
extern "C" void aboutHostService(void*, int32_t Service, void** Data, int32_t*, int32_t* Result) {
    *Result = 0;
    if (Service == hsShowAbout) AnswerShowAbout(*Data);
}

// No hooks are installed, and the transcript holds only the about call. The handler is cleared
// after the click because its lambda refers to the local list.
TEST_F(PlugInDispatch, AboutSendsTheAboutRecordAndTheHostShowsTheTexts) {
    QStringList shown;
    SetShowAboutHandler(
        [&](const QString& n, const QString& v, const QString& c, const QString& m) { shown << n << v << c << m; });
    THostProcAboutData about{};
    about.HostExeName = "/opt/velmor/velmor";
    THostPluginInterfaceRecord aboutRec = record(poProcess, pkAboutData, &about, kAboutDataSize);
    aboutRec.ProgressCallback = DispatchProgressCommand;
    aboutRec.HostCallback = aboutHostService;
    manager.SetAboutData(aboutRec);
    manager.AboutClick(effect(2));
    SetShowAboutHandler(nullptr);
    EXPECT_EQ(manager.GetLastResult(), 0);
    EXPECT_EQ(folder.transcript(), std::vector<std::string>({call(2, "about")}));
    EXPECT_EQ(shown, QStringList({"Effects24.so #2", "Version: 1.0.0.0", "(C) 测试", "<b>not bold</b>"}));
}

struct FileCase {
    const char* name;
    bool save;
    const char* fileName;
    const char* filter;
    const char* failing; // libraries that fail
    bool result;
    std::vector<std::string> calls;
};

// Open uses only the first entry holding the extension, even when it fails. Save tries the next
// holder after a failure. The "BETA" filter still picks CodecB, so descriptions compare without
// case. A filter naming another entry's description calls nothing and fails.
const FileCase kFileCases[] = {
    {"OpenTakesTheFirstMatchEvenWhenItFails",
     false,
     "/a/x.mp3",
     "",
     "CodecA.so",
     false,
     {"CodecA.so 1 execute 0 op 1"}},
    {"OpenIgnoresTheFilter", false, "/a/x.MP3", "Beta(*.mp3)|*.MP3", "", true, {"CodecA.so 1 execute 0 op 1"}},
    {"OpenWithoutExtension", false, "/a/x", "", "", false, {}},
    {"OpenWithPartOfAnExtension", false, "/a/x.mp", "", "", false, {}},
    {"SaveWithTheSecondDescription",
     true,
     "/a/x.mp3",
     "BETA(*.MP3)|*.MP3",
     "CodecB.so",
     false,
     {"CodecB.so 1 execute 0 op 2"}},
    {"SaveGoesOnAfterAFailure",
     true,
     "/a/x.mp3",
     "",
     "CodecA.so",
     true,
     {"CodecA.so 1 execute 0 op 2", "CodecB.so 1 execute 0 op 2"}},
    {"SaveStopsAtTheFirstSuccess", true, "/a/x.mp3", "", "", true, {"CodecA.so 1 execute 0 op 2"}},
    {"SaveOnlyEntryOfItsExtension", true, "/a/x.gam", "", "", true, {"CodecC.so 1 execute 0 op 2"}},
    {"SaveWithAnotherEntrysDescription", true, "/a/x.gam", "Beta(*.mp3)|*.MP3", "", false, {}},
};

class FileEntries : public PlugInDispatch, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileEntries, ChooseTheEntryByMaskAndFilter) {
    const FileCase& c = GetParam();
    // Names the libraries whose entries fail in this case.
    folder.setVariable("VELMOR_UI_FIXTURE_FAIL", c.failing);
    THostPluginInterfaceRecord fileRec = record(c.save ? poSave : poOpen, pkWaveObject);
    const bool ok = c.save ? manager.SaveFile(c.fileName, c.filter, fileRec) : manager.OpenFile(c.fileName, fileRec);
    EXPECT_EQ(ok, c.result);
    // The last result is 0 on success and 1 otherwise, including when no entry was called.
    EXPECT_EQ(manager.GetLastResult(), c.result ? 0 : 1);
    EXPECT_EQ(folder.transcript(), c.calls);
}

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, FileEntries, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The single log line shows the widgets being freed while Effects24.so is still loaded. Afterwards
// the library is gone, the count is 0 and the last command is cleared.
TEST_F(PlugInDispatch, UnloadFreesTheWidgetsBeforeTheLibraries) {
    installHooks();
    manager.UnloadPlugIns();
    EXPECT_EQ(folder.transcript(), std::vector<std::string>({"UI free, library loaded 1"}));
    EXPECT_FALSE(isLoaded((folder.plugIn() / "Effects24.so").string()));
    int count = -1;
    manager.GetCount(count);
    EXPECT_EQ(count, 0);
    TLastFilterInfo last;
    manager.GetLastFilterInfo(last);
    EXPECT_EQ(last.Slot, 0);
    // The hooks are gone with the slots.
    EXPECT_TRUE(manager.RepeatLastFilter());
    // The UI given at build time is forgotten on unload, so the switch reaches no widgets.
    manager.DisplayToolButtonName(true);
    EXPECT_TRUE(ui.captionSwitches.empty());
}

} // namespace
