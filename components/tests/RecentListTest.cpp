/*
 * Exercises TRecentList, which keeps file names newest first, mirrors them as actions in a menu,
 * and stores them in the "Recent Files" section of an ini file under keys "0", "1" and so on, with
 * key "0" holding the newest. Each test points the list at an ini in its own temporary folder and
 * attaches a fresh menu before any Load, Add or Save.
 */
#include "IniFile.h"
#include "TRecentList.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmor::IniFile;

using velmor::TRecentList;

namespace {

class RecentList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        iniName = temp.path() + "/velmor.ini";
        list.setIniFileName(iniName);
        list.setMenuItem(&menu);
    }

    void writeIni(const std::vector<std::pair<std::string, std::string>>& keys, const char* section = "Recent Files") {
        IniFile ini(iniName.toStdString());
        for (const auto& [k, v] : keys) ini.writeString(section, k, v);
        ASSERT_TRUE(ini.updateFile());
    }
    // Reads one entry back through a separate IniFile; "<missing>" marks a key that was never
    // written.
    std::string stored(const char* key) const {
        return IniFile(iniName.toStdString()).readString("Recent Files", key, "<missing>");
    }
    QStringList menuTexts() const {
        QStringList out;
        for (const QAction* a : menu.actions()) out << a->text();
        return out;
    }

    QTemporaryDir temp;
    QString iniName;
    QMenu menu;
    TRecentList list;
};

} // namespace

TEST_F(RecentList, LoadReadsFromMaxMinusOneDownSoKeyZeroEndsOnTop) {
    std::vector<std::pair<std::string, std::string>> keys;
    // Keys "0" to "8" hold "A" to "I". Each loaded entry goes on top, so reading from the highest
    // key down leaves "A" first, and the menu shows the same order.
    for (int i = 0; i < 9; ++i) keys.push_back({std::to_string(i), std::string(1, char('A' + i))});
    writeIni(keys);
    list.Load();
    EXPECT_EQ(list.files(), QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    EXPECT_EQ(menuTexts(), list.files());
}

TEST_F(RecentList, LoadSkipsMissingAndEmptyKeysAndReadsNoFurtherThanMax) {
    writeIni({{"0", "/音乐/零.wav"}, {"2", "/b.wav"}, {"3", ""}, {"5", "/c.wav"}, {"9", "/beyond.wav"}});
    // With Max 6 only keys "0" to "5" are read. Keys "1" and "4" are missing, "3" is empty and "9"
    // lies beyond Max, so keys 0, 2 and 5 are left, in that order.
    list.setMax(6);
    list.Load();
    EXPECT_EQ(list.files(), QStringList({"/音乐/零.wav", "/b.wav", "/c.wav"}));
}

TEST_F(RecentList, AddKeepsSpellingAndMatchesExactly) {
    list.Add("/a/Song.wav");
    list.Add("/a/other.wav");
    list.Add("/a/song.wav"); // another file on a case-sensitive file system
    // Each Add goes on top. "/a/song.wav" is a separate entry because names are compared with
    // case.
    EXPECT_EQ(list.files(), QStringList({"/a/song.wav", "/a/other.wav", "/a/Song.wav"}));
    // Re-adding an existing name moves it to the top instead of adding a second copy, so three
    // menu actions remain.
    list.Add("/a/Song.wav");
    EXPECT_EQ(list.files(), QStringList({"/a/Song.wav", "/a/song.wav", "/a/other.wav"}));
    EXPECT_EQ(menu.actions().size(), 3);
}

TEST_F(RecentList, AFullListLosesItsLastEntryFirst) {
    list.setMax(3);
    for (const char* f : {"/1", "/2", "/3"}) list.Add(f);
    EXPECT_EQ(list.files(), QStringList({"/3", "/2", "/1"}));
    list.Add("/2"); // re-adding an entry of a full list ends with Max - 1 entries
    // From "/3", "/2", "/1", the full list first loses its last entry "/1" and only then moves
    // "/2" up.
    EXPECT_EQ(list.files(), QStringList({"/2", "/3"}));
    list.Add("/4");
    list.Add("/5");
    // Adding "/4" fills the list to three again, so "/5" pushes "/3" out.
    EXPECT_EQ(list.files(), QStringList({"/5", "/4", "/2"}));
    EXPECT_EQ(menu.actions().size(), 3);

    // A Max below 1 is raised to 1, so the list keeps only the newest entry.
    list.setMax(0);
    EXPECT_EQ(list.max(), 1);
    list.Add("/6");
    EXPECT_EQ(list.files(), QStringList({"/6"}));
}

TEST_F(RecentList, SaveOverwritesFromZeroAndKeepsHigherKeysClearErasesTheSection) {
    // Keys 2 and 3 from an older, longer list show that Save writes only as many keys as the list
    // holds and leaves the rest alone.
    writeIni({{"0", "/old0"}, {"1", "/old1"}, {"2", "/old2"}, {"3", "/old3"}});
    writeIni({{"KeepRecentFiles", "1"}}, "Options");
    list.Add("/x & y.wav");
    list.Add("/录音 1.wav");
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(stored("0"), "/录音 1.wav");
    EXPECT_EQ(stored("1"), "/x & y.wav");
    EXPECT_EQ(stored("2"), "/old2");
    EXPECT_EQ(stored("3"), "/old3");
    // The menu doubles the ampersand, because a single one in an action's text marks a shortcut
    // letter.
    EXPECT_EQ(menuTexts(), QStringList({"/录音 1.wav", "/x && y.wav"}));

    TRecentList again;
    again.setIniFileName(iniName);
    // Max 2 stops Load before the left-over keys 2 and 3, so exactly the two saved names come
    // back.
    again.setMax(2);
    again.Load();
    EXPECT_EQ(again.files(), QStringList({"/录音 1.wav", "/x & y.wav"})) << "round trip";

    // Clear removes the whole section and every menu action but keeps the other sections of the
    // file.
    ASSERT_TRUE(list.Clear());
    EXPECT_TRUE(list.files().isEmpty());
    EXPECT_TRUE(menu.actions().isEmpty());
    const IniFile ini(iniName.toStdString());
    EXPECT_FALSE(ini.sectionExists("Recent Files"));
    EXPECT_EQ(ini.readString("Options", "KeepRecentFiles", ""), "1");
}

TEST_F(RecentList, ANameThatCannotBeStoredIsLeftOutOfTheFile) {
    list.Add("/fine.wav");
    // This newer name holds a line break and is skipped. The remaining name is numbered from 0
    // without a gap, so key 1 stays unwritten.
    list.Add("/bad\nname.wav");
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(stored("0"), "/fine.wav");
    EXPECT_EQ(stored("1"), "<missing>");
}

TEST_F(RecentList, ClickingAnEntryMovesItToTheTopAndReportsIt) {
    list.setMax(3);
    for (const char* f : {"/1", "/2", "/3"}) list.Add(f);
    QSignalSpy clicked(&list, &TRecentList::OnItemClick);

    menu.actions().last()->trigger(); // "/1", the last entry of a full list: removed and added again
    // The click signal carries the list as sender and the file name as its second argument.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<QObject*>(), &list);
    EXPECT_EQ(clicked[0][1].toString(), "/1");
    EXPECT_EQ(list.files(), QStringList({"/1", "/3", "/2"}));

    // The menu now reads "/1", "/3", "/2". The list is full, so "/2" drops off before "/3" moves
    // up.
    menu.actions().at(1)->trigger();
    EXPECT_EQ(clicked[1][1].toString(), "/3");
    EXPECT_EQ(list.files(), QStringList({"/3", "/1"}));
    // Posted deferred deletions are processed before the menu actions are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu.actions().size(), 2);
}

TEST(RecentListFile, EmptyNameMeansTheProgramsIniFile) {
    TRecentList list;
    // Without a name of its own the list uses the program's ini file; a name that is set is used
    // as given.
    EXPECT_TRUE(list.effectiveIniFileName().endsWith("/velmor.ini"));
    list.setIniFileName("/elsewhere/own.ini");
    EXPECT_EQ(list.effectiveIniFileName(), "/elsewhere/own.ini");
}
