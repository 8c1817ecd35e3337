// Saving as a careful user tries it from outside: saves killed at random moments, saves through symbolic links, files
// of another owner, work files left by killed saves, full disks and unwritable folders. Through the real manager, the
// real loader and the real WAV plug-in, with WAV files made by sox.
#include "FileSizeLimit.h"
#include "ManagerTestHost.h"
#include "ScriptedPrompts.h"
#include "SoxMedia.h"
#include "TWaveObjectManager.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace velmor::test;
using velmor::PromptAnswer;
using velmor::ScriptedPrompts;

constexpr uid_t kOtherUser = 65534; // nobody
constexpr gid_t kOtherGroup = 65534;

// The bytes of a file in one read (the rounds below compare megabytes many times), nothing when it is missing.
std::optional<std::string> contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

struct stat lstatOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

void setModifiedAgo(const fs::path& p, int seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

class SaveSafety : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(root / "PlugIn");
        fs::create_directory(root / "tmp");
        fs::create_directory(root / "docs");
        fs::copy_file(VELMOR_WAVIO_PLUGIN, root / "PlugIn" / "WavIO.so");
        manager.FTempDir = (root / "tmp").string();
        manager.FHostExeName = (root / "velmor").string();
        ASSERT_TRUE(manager.Initialize((root / "PlugIn").string()));
    }

    void TearDown() override { manager.Finalize(); }

    fs::path path(const std::string& name) const { return root / name; }

    // Opens a sox-made stereo sine of the given length (in memory) and returns its document number and the bytes the
    // plug-in writes for it.
    std::pair<int, std::string> openDocument(const std::string& name, int frames) {
        const fs::path source = path("docs") / (name + "-source.wav");
        makeWave(source, {.channels = 2, .bits = 16, .frames = frames});
        EXPECT_TRUE(manager.OpenFile(source.string(), QString()));
        const int index = manager.GetActiveWave();
        const fs::path saved = path("docs") / (name + ".wav");
        manager.FBackupFile = false;
        EXPECT_TRUE(manager.SaveFileAs(saved.string(), QString()));
        return {index, readFile(saved)};
    }

    // Runs body in a forked copy of this process; its exit code, or -1 when it was killed.
    static int inChild(const std::function<int()>& body) {
        const pid_t pid = fork();
        if (pid == 0) _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TestFolder folder{"save"};
    const fs::path root = folder.path();
    ScriptedPrompts prompts;
    RecordingWindow window;
    velmor::TWaveObjectManager manager{prompts, &window};
};

// A save with backup on, killed at a random moment, leaves under the file's name the complete old or the complete new
// file, and under the backup's name a complete earlier version: the one before, or the file as it was before this save.
TEST_F(SaveSafety, KilledSavesLeaveWholeFilesUnderBothNames) {
    const auto [first, firstBytes] = openDocument("first", 750'000); // 3 MB
    const auto [second, secondBytes] = openDocument("second", 500'000);
    ASSERT_NE(firstBytes, secondBytes);
    const fs::path target = path("song.wav"), backup = path("song.wav.BAK");
    writeFile(target, "the user's first version");
    manager.FBackupFile = true;

    // One whole save, unkilled, as the measure of how long a save takes from fork to exit.
    manager.ActivateWave(first);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(inChild([&] { return manager.SaveFileAs(target.string(), QString()) ? 0 : 1; }), 0);
    const auto whole = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(readFile(target), firstBytes);
    ASSERT_EQ(readFile(backup), "the user's first version");

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // A little past the whole save, so that some rounds end unkilled.
    const int64_t wholeMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    std::uniform_int_distribution<int64_t> delay(0, wholeMicroseconds * 5 / 4);
    int killed = 0;
    std::string oldBytes = firstBytes;
    std::optional<std::string> oldBackup = contentOf(backup);
    constexpr int kRounds = 32;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const bool saveFirst = round % 2 == 1;
        manager.ActivateWave(saveFirst ? first : second);
        const std::string& newBytes = saveFirst ? firstBytes : secondBytes;

        const pid_t pid = fork();
        if (pid == 0) _exit(manager.SaveFileAs(target.string(), QString()) ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        killed += WIFSIGNALED(status);

        const std::optional<std::string> now = contentOf(target);
        ASSERT_TRUE(now) << "no file under the user's name";
        ASSERT_TRUE(*now == oldBytes || *now == newBytes) << "a partial file of " << now->size() << " bytes";
        const std::optional<std::string> nowBackup = contentOf(backup);
        ASSERT_TRUE(nowBackup == oldBackup || nowBackup == oldBytes)
            << "the backup holds " << (nowBackup ? std::to_string(nowBackup->size()) + " other bytes" : "nothing");
        oldBytes = *now;
        oldBackup = nowBackup;
    }
    EXPECT_GT(killed, 0) << "every save ended before its kill: the rounds tried nothing";
    std::printf("%d of %d saves killed; a whole save took %lld ms\n", killed, kRounds,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()));

    // What the killed saves left beside the files are work files of their own pattern only.
    for (const auto& name : folderNames(root)) {
        if (name == "PlugIn" || name == "tmp" || name == "docs" || name == "song.wav" || name == "song.wav.BAK")
            continue;
        EXPECT_TRUE(name.rfind(".song.wav.velmor-", 0) == 0 || name.rfind(".song.wav.BAK.velmor-", 0) == 0) << name;
    }
}

// Through a symbolic link, with backup on or off, the file it points to is replaced and the link stays; the backup
// lies beside the link under the name the user saved to. Across file systems the backup is a copy with the file's
// mode and times.
TEST_F(SaveSafety, SavingThroughALinkReplacesTheFileItPointsTo) {
    const auto [document, bytes] = openDocument("doc", 2000);
    struct Case {
        const char* name;
        bool backup;
        bool otherFileSystem;
    };
    const Case cases[] = {
        {"backup off", false, false},
        {"backup on", true, false},
        {"backup on, file on another file system", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = path("real");
        if (c.otherFileSystem) {
            std::string pattern = "/dev/shm/velmor-save-XXXXXX";
            struct stat shm {
            }, here{};
            if (!mkdtemp(pattern.data()) || stat(pattern.c_str(), &shm) != 0 || stat(root.c_str(), &here) != 0 ||
                shm.st_dev == here.st_dev) {
                std::printf("skipped \"%s\": /dev/shm is no other file system here\n", c.name);
                std::error_code ec;
                fs::remove(pattern, ec);
                continue;
            }
            folder = pattern;
        } else {
            fs::create_directories(folder);
        }
        const fs::path real = folder / "song.wav", link = path("link.wav"), backup = path("link.wav.BAK");
        writeFile(real, "old content");
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        setModifiedAgo(real, 7200);
        const struct stat before = lstatOf(real);
        fs::create_symlink(real, link);

        manager.FBackupFile = c.backup;
        manager.ActivateWave(document);
        ASSERT_TRUE(manager.SaveFileAs(link.string(), QString()));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), real);
        EXPECT_EQ(readFile(real), bytes);
        EXPECT_EQ(lstatOf(real).st_mode & 07777, 0640u);
        if (c.backup) {
            EXPECT_FALSE(fs::is_symlink(backup));
            EXPECT_EQ(readFile(backup), "old content");
            const struct stat kept = lstatOf(backup);
            EXPECT_EQ(kept.st_mode & 07777, 0640u);
            EXPECT_EQ(kept.st_mtim.tv_sec, before.st_mtim.tv_sec);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(backup)));
        }
        EXPECT_EQ(folderNames(folder), std::vector<std::string>{"song.wav"}) << "nothing left beside the real file";
        EXPECT_TRUE(prompts.asked().empty()) << prompts.texts().join('\n').toStdString();
        fs::remove(link);
        fs::remove(backup);
        fs::remove_all(folder);
    }
}

// Root saving another user's file keeps its owner, group and mode, in the file and in its backup (a link, or a copy
// across file systems).
TEST_F(SaveSafety, RootKeepsTheOwnerOfAnotherUsersFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user, as this case needs";
    const auto [document, bytes] = openDocument("doc", 2000);
    for (const bool backupOn : {false, true}) {
        SCOPED_TRACE(backupOn ? "backup on" : "backup off");
        const fs::path target = path("theirs.wav"), backup = path("theirs.wav.BAK");
        writeFile(target, "their file");
        ASSERT_EQ(chown(target.c_str(), kOtherUser, kOtherGroup), 0);
        ASSERT_EQ(chmod(target.c_str(), 0664), 0);
        manager.FBackupFile = backupOn;
        manager.ActivateWave(document);
        ASSERT_TRUE(manager.SaveFileAs(target.string(), QString()));
        EXPECT_EQ(readFile(target), bytes);
        for (const fs::path& p : backupOn ? std::vector<fs::path>{target, backup} : std::vector<fs::path>{target}) {
            const struct stat st = lstatOf(p);
            EXPECT_EQ(st.st_uid, kOtherUser) << p;
            EXPECT_EQ(st.st_gid, kOtherGroup) << p;
            EXPECT_EQ(st.st_mode & 07777, 0664u) << p;
        }
        fs::remove(target);
        fs::remove(backup);
    }
}

// Saving a document removes the work files that saves killed before this program started left beside it and its
// backup; nothing else of a similar kind goes.
TEST_F(SaveSafety, StaleWorkFilesOfKilledSavesGoAndNothingElse) {
    const auto [document, bytes] = openDocument("doc", 2000);
    enum class Kind { File, Link, Folder, OtherUsersFile };
    struct Case {
        const char* name;
        Kind kind;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".song.wav.velmor-Ab12Cd", Kind::File, true, true},     // a killed save of this file
        {".song.wav.BAK.velmor-Ef34Gh", Kind::File, true, true}, // a killed save's backup
        {".song.wav.velmor-Ij56Kl", Kind::File, false, false},   // written since this program started
        {".song.wav.backup", Kind::File, true, false},           // the user's own, of a similar name
        {".song.wav.velmor-Mn78O", Kind::File, true, false},     // one letter short
        {".song.wav.velmor-Pq90R_", Kind::File, true, false},    // not a letter
        {".other.wav.velmor-St12Uv", Kind::File, true, false},   // another file's
        {"song.wav.velmor-Wx34Yz", Kind::File, true, false},     // not hidden
        {".song.wav.velmor-Za56Bc", Kind::Link, true, false},
        {".song.wav.velmor-De78Fg", Kind::Folder, true, false},
        {".song.wav.velmor-Hi90Jk", Kind::OtherUsersFile, true, false},
    };
    const fs::path target = path("song.wav");
    writeFile(target, "old song");
    for (const Case& c : cases) {
        const fs::path p = path(c.name);
        switch (c.kind) {
        case Kind::File:
        case Kind::OtherUsersFile:
            writeFile(p, "work");
            break;
        case Kind::Link:
            fs::create_symlink(target, p);
            break;
        case Kind::Folder:
            fs::create_directory(p);
            break;
        }
        if (c.kind == Kind::OtherUsersFile && (geteuid() != 0 || chown(p.c_str(), kOtherUser, kOtherGroup) != 0)) {
            std::printf("skipped \"%s\": only root can give a file to another user\n", c.name);
            fs::remove(p);
            continue;
        }
        if (c.old) setModifiedAgo(p, 3600);
    }
    manager.FBackupFile = true;
    manager.ActivateWave(document);
    ASSERT_TRUE(manager.SaveFileAs(target.string(), QString()));
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(readFile(path("song.wav.BAK")), "old song");
    for (const Case& c : cases) {
        if (c.kind == Kind::OtherUsersFile && geteuid() != 0) continue;
        EXPECT_EQ(!fs::exists(fs::symlink_status(path(c.name))), c.removed) << c.name;
    }
}

// A save that fails, on a full disk or in a folder this user cannot write, leaves the old file and the old backup as
// they were, and nothing beside them.
TEST_F(SaveSafety, FailedSavesKeepTheOldFileAndTheOldBackup) {
    const auto [document, bytes] = openDocument("doc", 1'000'000);
    // The folder is for the user "nobody" when the test runs as root, since root writes anywhere.
    const bool asRoot = geteuid() == 0;
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    struct Case {
        const char* name;
        bool fullDisk;
        bool backup;
    };
    const Case cases[] = {
        {"full disk, backup off", true, false},
        {"full disk, backup on", true, true},
        {"unwritable folder, backup off", false, false},
        {"unwritable folder, backup on", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = path("place"), target = folder / "song.wav", backup = folder / "song.wav.BAK";
        fs::create_directory(folder);
        writeFile(target, "old song");
        writeFile(backup, "old backup");
        ASSERT_EQ(chmod(target.c_str(), 0666), 0);
        if (!c.fullDisk) { ASSERT_EQ(chmod(folder.c_str(), 0555), 0); }
        manager.FBackupFile = c.backup;
        manager.ActivateWave(document);
        prompts.clear();
        prompts.answer(PromptAnswer::No); // no raw save after the plug-in failed
        const int failed = inChild([&] {
            std::optional<FileSizeLimit> fullDisk;
            if (c.fullDisk) {
                if (!fullDisk.emplace(512 * 1024).active()) return 2;
            } else if (asRoot && (setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0))
                return 2;
            return manager.SaveFileAs(target.string(), QString()) ? 1 : 0;
        });
        EXPECT_EQ(failed, 0) << "1: the save succeeded, 2: the child could not set up";
        EXPECT_EQ(readFile(target), "old song");
        EXPECT_EQ(readFile(backup), "old backup");
        EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"song.wav", "song.wav.BAK"}));
        chmod(folder.c_str(), 0755);
        fs::remove_all(folder);
    }
}

} // namespace
