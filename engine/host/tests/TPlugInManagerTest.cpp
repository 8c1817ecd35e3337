/*
 * Tests the plug-in manager's loading of libraries from a private PlugIn folder. Each test copies
 * fixture libraries into a ProgramFolder under chosen names, loads them, and then checks four
 * things: slot captions, the fixtures' call log, the prompts shown, and the progress reports. It
 * also checks whether each library is still mapped, using dlopen with RTLD_NOLOAD. LoggingPrompts
 * writes every message into the same log the fixtures write their calls to, so one vector can
 * compare messages and calls in their true order. Parameterized suites cover refused libraries, a
 * full slot table, and untrusted files or folders.
 */
#include "TPlugInManager.h"
#include "ModulePrefetch.h"
#include "PlugInLoadProgress.h"
#include "PlugInTestFolder.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace velmor;

namespace {

// Build-time fixture folders; kContractFixtures supplies only the NoTables library below.
const fs::path kFixtures = VELMOR_HOST_FIXTURE_DIR;
const fs::path kContractFixtures = VELMOR_FIXTURE_DIR;

// A private program folder with an empty PlugIn folder and the fixtures' call log.
class ProgramFolder : public velmor::test::PlugInTestFolder {
public:
    ProgramFolder() : PlugInTestFolder("host", "VELMOR_HOST_FIXTURE_LOG") {}

    // The full path string of a file in the PlugIn folder, in the same form the manager reports,
    // so it can be compared with LoadablePaths and the call log.
    std::string path(const std::string& name) const { return (plugIn() / name).string(); }

    // A copy, so that every library is a file of its own and reports its own name.
    void add(const std::string& fixture, const std::string& as, const fs::path& from = kFixtures) const {
        // The fixture name gets ".so" appended, so add("Good1", "a.so") copies Good1.so into the
        // folder as a.so.
        addLibrary(from / (fixture + ".so"), as);
    }
};

// Every message goes into the fixtures' call log too, so a test sees messages and calls in one order.
class LoggingPrompts : public ScriptedPrompts {
public:
    explicit LoggingPrompts(const ProgramFolder& folder) : folder_(folder) {}
    // The note is written before the base class answers, so the MSG line sits in the log ahead of
    // any call the manager makes afterwards.
    PromptAnswer ask(const PromptRequest& request) override {
        // One line per message in the log: line breaks are written as "|".
        folder_.note("MSG " + QString(request.text).replace('\n', '|').toStdString());
        return ScriptedPrompts::ask(request);
    }

private:
    // Held by reference: in PlugInLoading the folder is declared before the prompts, so it is
    // built first and destroyed last.
    const ProgramFolder& folder_;
};

// Keeps every progress call; maximum stays -1 when setMaximum is never called.
struct RecordingProgress : PlugInLoadProgress {
    int maximum = -1;
    std::vector<int> positions;
    QStringList texts;
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override { positions.push_back(p); }
    void setText(const QString& t) override { texts << t; }
};

// RTLD_NOLOAD returns a handle only for a library already in the process; the dlclose gives back
// the reference this dlopen took, so the check itself never keeps a library loaded.
bool isLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// The log lines a library of n entries should produce: for each ordinal, an initialize call and
// then an info call. For example, callsOf("a.so", 1) gives two lines, both for ordinal 1.
std::vector<std::string> callsOf(const std::string& library, int ordinals) {
    std::vector<std::string> calls;
    for (int i = 1; i <= ordinals; ++i) {
        calls.push_back(library + " " + std::to_string(i) + " " + std::to_string(pmInitialize));
        calls.push_back(library + " " + std::to_string(i) + " " + std::to_string(pmGetInfo));
    }
    return calls;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Members are built in the order folder, prompts, manager and destroyed in reverse, so the manager
// releases its libraries while the folder and log still exist.
class PlugInLoading : public ::testing::Test {
protected:
    // The signature must be set before any load; the scoped manager in
    // OwnerThatDoesNotUnloadStillReleasesTheLibraries repeats this step for the same reason.
    void SetUp() override { manager.SetSignature(plugInSignature()); }

    bool load(PlugInLoadProgress* progress = nullptr) {
        return manager.LoadPlugIns(folder.plugIn().string(), progress);
    }
    // Starts at -1 so that a GetCount that leaves the value alone shows up as a mismatch.
    int count() const {
        int n = -1;
        manager.GetCount(n);
        return n;
    }
    std::string caption(int index) const {
        TPlugInSlot slot;
        // Indexes the manager refuses, such as 0 or one past the last slot, read as "<no slot>".
        return manager.GetSlot(index, slot) ? slot.Info.MenuCaption.str() : "<no slot>";
    }
    // The lists are fixed arrays padded with 0; only the nonzero slot numbers are kept, in array
    // order.
    std::vector<int> listed(const std::array<int, kMaxPlugInSlots>& list) const {
        std::vector<int> out;
        for (int slot : list)
            if (slot) out.push_back(slot);
        return out;
    }
    // Every prompt the manager shows in these tests must be a warning with only an OK button,
    // placed at (50, 50).
    void expectWarningsAt5050() const {
        for (const auto& asked : prompts.asked()) {
            EXPECT_EQ(asked.request.caption, QStringLiteral("警告"));
            EXPECT_EQ(asked.request.icon, PromptIcon::Warning);
            EXPECT_EQ(asked.request.buttons, PromptButtons::Ok);
            EXPECT_EQ(asked.request.position, QPoint(50, 50));
        }
    }

    ProgramFolder folder;
    LoggingPrompts prompts{folder};
    TPlugInManager manager{prompts};
};

// Seven libraries yield 30 slots: 24 from Filters24 and one from each of six Good1 copies. The
// order is by name regardless of case, so B_filters.so comes second and takes slots 2 to 25.
// "c2.SO" shows that an upper-case extension is accepted, and readme.txt is skipped without
// counting as a library.
TEST_F(PlugInLoading, FillsSlotsInNameOrderAndReleasesEachLibraryOnce) {
    folder.add("Filters24", "B_filters.so");
    for (const char* name : {"a1.so", "c2.SO", "d3.so", "E4.so", "f5.so", "g6.so"}) folder.add("Good1", name);
    velmor::test::writeFile(folder.plugIn() / "readme.txt", "not a library");
    RecordingProgress progress;

    ASSERT_TRUE(load(&progress));
    EXPECT_TRUE(prompts.asked().empty());
    ASSERT_EQ(count(), 30);

    const std::vector<std::string> order = {"a1.so", "B_filters.so", "c2.SO", "d3.so", "E4.so", "f5.so", "g6.so"};
    std::vector<std::string> paths;
    for (const std::string& name : order) paths.push_back(folder.path(name));
    // A folder given with a trailing slash still yields the same path strings as plugIn() / name.
    EXPECT_EQ(TPlugInManager::LoadablePaths(folder.plugIn().string() + "/"), paths);
    std::vector<std::string> calls;
    for (const std::string& name : order) append(calls, callsOf(name, name == "B_filters.so" ? 24 : 1));
    EXPECT_EQ(folder.transcript(), calls);

    EXPECT_EQ(caption(1), "a1.so#1");
    for (int ordinal = 1; ordinal <= 24; ++ordinal)
        EXPECT_EQ(caption(1 + ordinal), "B_filters.so#" + std::to_string(ordinal));
    EXPECT_EQ(caption(26), "c2.SO#1");
    EXPECT_EQ(caption(30), "g6.so#1");
    EXPECT_EQ(caption(31), "<no slot>");
    EXPECT_EQ(caption(0), "<no slot>");

    TPlugInSlot first, last;
    // Slots 2 and 25 are the first and last entries of B_filters.so, so they must share one module
    // handle.
    ASSERT_TRUE(manager.GetSlot(2, first) && manager.GetSlot(25, last));
    EXPECT_EQ(first.Module, last.Module);
    EXPECT_EQ(first.Info.Instance, platform::resourceTable(first.Module));

    // The fixtures open at ordinals 1, 3, 5, ... and save at 2, 3, 6, 7, ...: slot = ordinal + 1 in the collection.
    std::vector<int> open = {1}, save;
    // For example, ordinal 3 is odd and 3 % 4 == 3, so slot 4 goes into both lists, while ordinal
    // 2 puts slot 3 into the save list only; slot 1 (a1.so) and slots 26 to 30 are Good1 copies
    // and only open.
    for (int ordinal = 1; ordinal <= 24; ++ordinal) {
        if (ordinal % 2 == 1) open.push_back(ordinal + 1);
        if (ordinal % 4 == 2 || ordinal % 4 == 3) save.push_back(ordinal + 1);
    }
    for (int slot = 26; slot <= 30; ++slot) open.push_back(slot);
    EXPECT_EQ(listed(manager.GetOpenList()), open);
    EXPECT_EQ(listed(manager.GetSaveList()), save);

    // The maximum counts libraries, not slots or other files: 7, with one position and one loading
    // text each, then the completion text.
    EXPECT_EQ(progress.maximum, 7);
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    QStringList texts;
    for (const std::string& name : order) texts << QStringLiteral("正在加载：") + QString::fromStdString(name);
    texts << QStringLiteral("加载完成！");
    EXPECT_EQ(progress.texts, texts);

    for (const std::string& name : order) EXPECT_TRUE(isLoaded(folder.path(name))) << name;
    // UnloadPlugIns must release every library, empty the slot table and clear the open list.
    EXPECT_TRUE(manager.UnloadPlugIns());
    for (const std::string& name : order) EXPECT_FALSE(isLoaded(folder.path(name))) << name;
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(caption(1), "<no slot>");
    EXPECT_TRUE(listed(manager.GetOpenList()).empty());
}

// The same manager loads twice, once from an empty folder and once from a missing one; both
// succeed with no slots, a maximum of 0 and only the completion text.
TEST_F(PlugInLoading, EmptyOrMissingFolderLoadsNothingQuietly) {
    for (const fs::path& where : {folder.plugIn(), folder.root() / "NoSuchFolder"}) {
        RecordingProgress progress;
        EXPECT_TRUE(manager.LoadPlugIns(where.string(), &progress)) << where;
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(progress.maximum, 0);
        EXPECT_EQ(progress.texts, QStringList{QStringLiteral("加载完成！")});
    }
    EXPECT_TRUE(prompts.asked().empty());
}

// The libraries are released by the manager's destruction alone when UnloadPlugIns is never
// called.
TEST_F(PlugInLoading, OwnerThatDoesNotUnloadStillReleasesTheLibraries) {
    folder.add("Good1", "a.so");
    {
        TPlugInManager scoped(prompts);
        scoped.SetSignature(plugInSignature());
        ASSERT_TRUE(scoped.LoadPlugIns(folder.plugIn().string()));
        EXPECT_TRUE(isLoaded(folder.path("a.so")));
    }
    EXPECT_FALSE(isLoaded(folder.path("a.so")));
}

// A refused library between two good ones: its messages in order, no slot, released, and loading goes on.
struct Refusal {
    const char* name;
    std::function<void(const ProgramFolder&)> make; // makes "b.so"
    std::vector<std::string> calls;                 // of b.so, in order
    std::vector<std::string> messages;              // "{P}" stands for the path of b.so
};

// Lets gtest print a case by its name.
std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.name; }

// The lambda captures the name pointer and the folder path by value, so it stays usable after the
// table is built.
auto fixture(const char* name, const fs::path& from = kFixtures) {
    return [=](const ProgramFolder& f) { f.add(name, "b.so", from); };
}

// The second message of every refusal except the three cases whose file cannot be loaded as a
// library at all.
const std::string kInit = "Error initializing Plugin:{P}";

// The texts and codes in the expected messages are compared verbatim. In ThrowsInfo and
// ThrowsInit, the calls made before the exception stay in the log ahead of the messages.
const Refusal kRefusals[] = {
    {"NoSign", fixture("NoSign"), {}, {"Sign Not Found:1814 {P}", kInit}},
    {"WrongSign", fixture("WrongSign"), {}, {"Sign Not Found:0 {P}", kInit}},
    {"SignMalformed", fixture("SignMalformed"), {}, {"Sign Not Found:13 {P}", kInit}}, // "PlugInForVelmor\xFF"
    {"NoTables", fixture("NoTables", kContractFixtures), {}, {"Sign Not Found:1813 {P}", kInit}},
    {"NoVersion", fixture("NoVersion"), {}, {"Version Info Not Found:1814 {P}", kInit}},
    {"Version2", fixture("Version2"), {}, {"Version Info Not Found:0 {P}", kInit}},
    {"SubVersion1", fixture("SubVersion1"), {}, {"Version Info Not Found:0 {P}", kInit}},
    {"CountText", fixture("CountText"), {}, {"Invalid Number of Plugins:{P}", kInit}},
    {"CountTrailing", fixture("CountTrailing"), {}, {"Invalid Number of Plugins:{P}", kInit}},
    {"CountMalformed", fixture("CountMalformed"), {}, {"Invalid Number of Plugins:{P}", kInit}}, // "1\xFF"
    {"CountZero", fixture("CountZero"), {}, {"Invalid Number of Plugins:{P}", kInit}},
    {"CountNegative", fixture("CountNegative"), {}, {"Invalid Number of Plugins:{P}", kInit}},
    {"MissingOrdinal",
     fixture("MissingOrdinal"),
     {},
     {"Error getting function address:{P}\nReport this to the author", kInit}},
    {"ThrowsInfo",
     fixture("ThrowsInfo"),
     {"b.so 1 2", "b.so 1 4", "b.so 2 2", "b.so 2 4"},
     {"Dll Call failure:{P}\nReport this to the author: 描述失败 at entry 2", kInit}},
    {"ThrowsInit",
     fixture("ThrowsInit"),
     {"b.so 1 2"},
     {"Dll Call failure:{P}\nReport this to the author: unknown exception", kInit}},
    {"NotElf",
     [](const ProgramFolder& f) { velmor::test::writeFile(f.plugIn() / "b.so", "MZ not a library"); },
     {},
     {"Error Code:000000C1 while loading library:{P}"}},
    {"Folder",
     [](const ProgramFolder& f) { fs::create_directory(f.plugIn() / "b.so"); },
     {},
     {"Error Code:000000C1 while loading library:{P}"}},
    {"DanglingLink",
     [](const ProgramFolder& f) { fs::create_symlink(f.root() / "gone.so", f.plugIn() / "b.so"); },
     {},
     {"Error Code:0000007E while loading library:{P}"}},
};

class RefusedLibrary : public PlugInLoading, public ::testing::WithParamInterface<Refusal> {};

// Names sort as a.so, b.so, c.so, so the refused library loads between two good ones. load returns
// false for the refusal, yet a.so and c.so still get slots 1 and 2.
TEST_P(RefusedLibrary, LeavesNoSlotAndLoadingGoesOn) {
    const Refusal& r = GetParam();
    folder.add("Good1", "a.so");
    r.make(folder);
    folder.add("Good1", "c.so");

    EXPECT_FALSE(load());
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(caption(1), "a.so#1");
    EXPECT_EQ(caption(2), "c.so#1");

    std::vector<std::string> expected = callsOf("a.so", 1);
    append(expected, r.calls);
    for (std::string m : r.messages) {
        // Each message in the table holds exactly one "{P}", so replacing the first occurrence
        // fills in the path.
        m.replace(m.find("{P}"), 3, folder.path("b.so"));
        // Every line break becomes "|", as LoggingPrompts writes it, because one message can span
        // several lines.
        for (size_t at; (at = m.find('\n')) != std::string::npos;) m.replace(at, 1, "|");
        expected.push_back("MSG " + m);
    }
    append(expected, callsOf("c.so", 1));
    EXPECT_EQ(folder.transcript(), expected);
    expectWarningsAt5050();
    EXPECT_FALSE(isLoaded(folder.path("b.so")));
}

// Test names come from the case names, so they are readable in the output.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedLibrary, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// 127 slots in use, then a library of 1 or 2 entries, then one more that must never be loaded.
struct FullTable {
    const char* name;
    // Good2 in TwoDoNotFit and Good1 in OneFillsTheLast.
    const char* last; // the fixture after the 127
    // The slot count expected after loading.
    int count;
    bool lastLoaded;
};

std::ostream& operator<<(std::ostream& os, const FullTable& c) { return os << c.name; }

// A start loads the libraries ahead on a thread of its own: loading then finds them and decides as ever, and a refused
// library goes once the prefetch ends, while the accepted ones stay until unloaded.
TEST_P(RefusedLibrary, GoesAfterAPrefetchAsWell) {
    folder.add("Good1", "a.so");
    GetParam().make(folder);
    {
        platform::ModulePrefetch prefetch(TPlugInManager::LoadablePaths(folder.plugIn().string()));
        EXPECT_FALSE(load());
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(caption(1), "a.so#1");
    EXPECT_EQ(prompts.texts().size(), int(GetParam().messages.size()));
    EXPECT_TRUE(isLoaded(folder.path("a.so")));
    EXPECT_FALSE(isLoaded(folder.path("b.so")));
    EXPECT_TRUE(manager.UnloadPlugIns());
    EXPECT_FALSE(isLoaded(folder.path("a.so")));
}

class SlotTableFull : public PlugInLoading, public ::testing::WithParamInterface<FullTable> {};

// p000.so to p126.so take slots 1 to 127; zero padding keeps name order equal to number order, and
// q.so and r.so sort after them. load succeeds with no prompt, so a full table is not treated as
// an error. The maximum of 129 counts all libraries, but the last position is 128, so r.so is
// never reached. When q.so's entries do not fit, q.so is left unloaded and unlogged, and the log
// ends with p126.so.
TEST_P(SlotTableFull, EndsLoading) {
    const FullTable& c = GetParam();
    char name[16];
    for (int i = 0; i < 127; ++i) {
        std::snprintf(name, sizeof name, "p%03d.so", i);
        folder.add("Good1", name);
    }
    folder.add(c.last, "q.so");
    folder.add("Good1", "r.so");
    RecordingProgress progress;

    EXPECT_TRUE(load(&progress));
    EXPECT_TRUE(prompts.asked().empty());
    EXPECT_EQ(count(), c.count);
    EXPECT_EQ(caption(128), c.lastLoaded ? "q.so#1" : "<no slot>");
    EXPECT_EQ(isLoaded(folder.path("q.so")), c.lastLoaded);
    EXPECT_FALSE(isLoaded(folder.path("r.so")));
    const auto transcript = folder.transcript();
    EXPECT_EQ(transcript.back(), c.lastLoaded ? "q.so 1 4" : "p126.so 1 4");
    EXPECT_EQ(progress.maximum, 129);
    EXPECT_EQ(progress.positions.back(), 128);
    EXPECT_EQ(progress.texts.back(), QStringLiteral("加载完成！"));
    EXPECT_FALSE(progress.texts.contains(QStringLiteral("正在加载：r.so")));
}

INSTANTIATE_TEST_SUITE_P(Cases, SlotTableFull,
                         ::testing::Values(FullTable{"TwoDoNotFit", "Good2", 127, false},
                                           FullTable{"OneFillsTheLast", "Good1", 128, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A PlugIn folder with mode 0775 is group-writable: nothing is loaded, and the only log line is
// the warning message.
TEST_F(PlugInLoading, FolderOthersCanWriteLoadsNothing) {
    folder.add("Good1", "a.so");
    fs::permissions(folder.plugIn(), fs::perms(0775));

    EXPECT_FALSE(load());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(prompts.texts(),
              QStringList{"Plugin folder not trusted (writable by other users or owned by another user):" +
                          QString::fromStdString(folder.plugIn().string())});
    expectWarningsAt5050();
    EXPECT_TRUE(folder.transcript().size() == 1); // the message only: no library was called
    EXPECT_TRUE(TPlugInManager::LoadablePaths(folder.plugIn().string()).empty());
}

// A library that others can write or that belongs to another user is never loaded; the others still are.
struct Untrusted {
    const char* name;
    std::function<bool(const ProgramFolder&)> make; // makes "b.so"; false when this system cannot
};

std::ostream& operator<<(std::ostream& os, const Untrusted& u) { return os << u.name; }

class UntrustedLibrary : public PlugInLoading, public ::testing::WithParamInterface<Untrusted> {};

// ForeignOwner needs root to change a file's owner; without root the case is skipped.
TEST_P(UntrustedLibrary, IsNotLoaded) {
    folder.add("Good1", "a.so");
    if (!GetParam().make(folder)) GTEST_SKIP() << "needs root to give a file away";
    folder.add("Good1", "c.so");

    EXPECT_FALSE(load());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(prompts.texts(), QStringList{"Plugin not trusted (writable by other users or owned by another user):" +
                                           QString::fromStdString(folder.path("b.so"))});
    expectWarningsAt5050();
    // rfind with position 0 tests for a prefix: no log line may start with b.so, so it was never
    // called.
    for (const std::string& line : folder.transcript()) EXPECT_EQ(line.rfind("b.so", 0), std::string::npos) << line;
    EXPECT_EQ(TPlugInManager::LoadablePaths(folder.plugIn().string()),
              (std::vector<std::string>{folder.path("a.so"), folder.path("c.so")}));
}

// 0757 lets others write and 0775 lets the group write. The link case makes only its target
// writable, and ForeignOwner gives the file to another user id.
const Untrusted kUntrusted[] = {
    {"WorldWritable",
     [](const ProgramFolder& f) {
         f.add("Good1", "b.so");
         fs::permissions(f.plugIn() / "b.so", fs::perms(0757));
         return true;
     }},
    {"GroupWritable",
     [](const ProgramFolder& f) {
         f.add("Good1", "b.so");
         fs::permissions(f.plugIn() / "b.so", fs::perms(0775));
         return true;
     }},
    // What counts is the file a link leads to.
    {"LinkToWritable",
     [](const ProgramFolder& f) {
         fs::copy_file(kFixtures / "Good1.so", f.root() / "elsewhere.so");
         fs::permissions(f.root() / "elsewhere.so", fs::perms(0777));
         fs::create_symlink(f.root() / "elsewhere.so", f.plugIn() / "b.so");
         return true;
     }},
    {"ForeignOwner",
     [](const ProgramFolder& f) {
         f.add("Good1", "b.so");
         return geteuid() == 0 && chown(f.path("b.so").c_str(), 65534, 65534) == 0;
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, UntrustedLibrary, ::testing::ValuesIn(kUntrusted),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
