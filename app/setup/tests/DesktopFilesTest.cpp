// The desktop integration's files in a home of their own against what other hands left there: links planted under
// the names of our files, the user's mimeapps.list in the shapes GLib's key file reader accepts (read back with GLib
// itself, as GIO reads it), a program folder whose name is not UTF-8, and pages the delivery does not hold.

#include "DesktopIntegration.h"
#include "ScriptedPrompts.h"
#include "SetupHome.h"
#include "TDialogSetup.h"
#include "TOptions.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QPushButton>

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

using namespace velmor;
using velmor::test::SetupHome;
namespace fs = std::filesystem;

namespace {

// Follows links (fs::status) and keeps the permission bits together with the setuid, setgid and
// sticky bits.
unsigned modeOf(const fs::path& file) { return unsigned(fs::status(file).permissions()) & 07777u; }

// symlink_status makes a link to a regular file count as not a regular file.
bool isRegularFile(const fs::path& file) { return fs::is_regular_file(fs::symlink_status(file)); }

// The list GLib gives for key in group, read as GIO reads mimeapps.list; "<unreadable>" when it gives none.
std::vector<std::string> glibReads(const fs::path& file, const char* group, const char* key) {
    GKeyFile* keys = g_key_file_new();
    // The placeholder stays when the file fails to load or GLib returns no list for the key.
    std::vector<std::string> ids{"<unreadable>"};
    if (g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gsize count = 0;
        if (gchar** list = g_key_file_get_string_list(keys, group, key, &count, nullptr)) {
            // The list is copied before g_strfreev frees GLib's array.
            ids.assign(list, list + count);
            g_strfreev(list);
        }
    }
    g_key_file_free(keys);
    return ids;
}

// Gives an empty string for an empty list, so the comparisons need no bounds check.
std::string first(const std::vector<std::string>& ids) { return ids.empty() ? std::string() : ids.front(); }

// Everything below root but the cache (reading the user's folders makes the private temporary folder): a file's bytes,
// a link's target, a folder as such.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& p = entry.path();
        // The first component of the path below root decides the skip, so "cache" and everything
        // under it are left out.
        if (p.lexically_relative(root).begin()->string() == "cache") continue;
        // The link test comes first because is_regular_file follows links.
        if (entry.is_symlink())
            entries[p.string()] = "link to " + fs::read_symlink(p).string();
        else if (entry.is_regular_file())
            entries[p.string()] = test::readFile(p);
        else
            entries[p.string()] = "folder";
    }
    return entries;
}

} // namespace

TEST(DesktopFiles, ALinkPlantedUnderAFileOfOursIsReplacedAndWhatItPointsToKeepsItsBytesAndMode) {
    const SetupHome home;
    const test::TestFolder outside("outside");
    // Every file the integration writes into the home, each one planted here as a link pointing
    // outside the home.
    const char* const ours[] = {"data/applications/velmor.desktop",
                                "data/applications/velmor-readme.desktop",
                                "data/applications/velmor-uninstall.desktop",
                                "data/applications/velmor-homepage.desktop",
                                "data/desktop-directories/velmor-2.0.0.5.directory",
                                "config/menus/applications-merged/velmor-2.0.0.5.menu",
                                "data/mime/packages/velmor.xml",
                                "data/velmor/install.ini"};
    const auto targetOf = [&](const char* file) { return outside / fs::path(file).filename(); };
    for (const char* file : ours) {
        // The planted bytes carry the installed marker, so only the link-versus-file check can
        // protect them.
        test::putFile(targetOf(file), "[Desktop Entry]\nX-Velmor-Installed=true\nsomeone else's\n");
        // Mode 0600 would show any chmod made through the link.
        fs::permissions(targetOf(file), fs::perms(0600), fs::perm_options::replace);
        fs::create_directories((home.root() / file).parent_path());
        fs::create_symlink(targetOf(file), home.root() / file);
    }
    const auto targetsUntouched = [&](const char* when) {
        for (const char* file : ours) {
            EXPECT_EQ(test::readFile(targetOf(file)), "[Desktop Entry]\nX-Velmor-Installed=true\nsomeone else's\n")
                << file << when;
            EXPECT_EQ(modeOf(targetOf(file)), 0600u) << file << when;
        }
    };

    DesktopIntegration integration(DesktopPlaces::current(), home.exe());
    ASSERT_TRUE(integration.createProgramGroup());
    ASSERT_TRUE(integration.createHomePageItem("http://127.0.0.1/"));
    ASSERT_TRUE(integration.associateTypes({"WAV", "VWK"}, true));
    ASSERT_TRUE(integration.registerAppPaths());
    targetsUntouched(" after setup");
    // After setup each name must be a regular file in the home, replacing the link rather than
    // writing through it.
    for (const char* file : ours) EXPECT_TRUE(isRegularFile(home.root() / file)) << file;
    // The newly written launcher has mode 0644, unlike the 0600 of the file the link pointed to.
    EXPECT_EQ(modeOf(home.root() / "data/applications/velmor.desktop"), 0644u);
    EXPECT_TRUE(test::readFile(home.root() / "data/mime/packages/velmor.xml").find("x-velmor-workspace") !=
                std::string::npos);

    // removeAll must delete the links themselves and leave their targets as they were.
    integration.removeAll();
    targetsUntouched(" after uninstall");
    // symlink_status makes a dangling link still count as existing, so a leftover link would fail
    // the check.
    for (const char* file : ours) EXPECT_FALSE(fs::exists(fs::symlink_status(home.root() / file))) << file;
}

TEST(DesktopFiles, TheUsersMimeappsListIsEditedThroughTheUsersOwnLinkAndKeepsItsMode) {
    const SetupHome home;
    const test::TestFolder dotfiles("dotfiles");
    const fs::path real = dotfiles / "mimeapps.list", link = home.root() / "config/mimeapps.list";
    test::putFile(real, home.seededMimeApps().toStdString());
    fs::permissions(real, fs::perms(0640), fs::perm_options::replace);
    // The seeded file is swapped for a link into the user's dotfiles folder.
    fs::remove(link);
    fs::create_symlink(real, link);

    DesktopIntegration integration(DesktopPlaces::current(), home.exe());
    ASSERT_TRUE(integration.associateTypes({"WAV"}, true));
    // The link survives the edit, so the change was written through it to the real file.
    EXPECT_TRUE(fs::is_symlink(link));
    // velmor.desktop goes first, ahead of the user's earlier default.
    EXPECT_EQ(glibReads(real, "Default Applications", "audio/x-wav"),
              (std::vector<std::string>{"velmor.desktop", "old.desktop"}));
    EXPECT_EQ(modeOf(real), 0640u);
    integration.removeAll();
    EXPECT_TRUE(fs::is_symlink(link));
    // Uninstall must give back the exact seeded bytes, not just an equivalent file.
    EXPECT_EQ(test::readFile(real), home.seededMimeApps().toStdString());
    EXPECT_EQ(modeOf(real), 0640u);
}

TEST(DesktopFiles, OurAssociationIsWhatGLibReadsAndUninstallGivesTheUsersBytesBack) {
    // Long lines of invalid bytes around the groups, which the editor must carry through
    // untouched.
    const std::string invalidUtf8 = "# caf\xe9 " + std::string(4096, '\xff') + "\n";
    const struct {
        const char* name;
        std::string before;
        std::optional<std::string> after; // what uninstall leaves where it is not the file as it was
    } cases[] = {
        {"a group named twice",
         "[Default Applications]\naudio/x-wav=other.desktop;\n[Added Associations]\naudio/mpeg=other.desktop;\n"
         "[Default Applications]\naudio/x-wav=old.desktop;\n",
         {}},
        {"a key named twice", "[Default Applications]\naudio/x-wav=other.desktop;\naudio/x-wav=old.desktop;\n", {}},
        {"values GLib cannot read",
         "[Default Applications]\naudio/x-wav=old\\q.desktop;\naudio/mpeg=other.desktop;\n"
         "[Added Associations]\naudio/x-wav=\xff.desktop;\naudio/mpeg=other.desktop;\n",
         "[Default Applications]\naudio/mpeg=other.desktop;\n[Added Associations]\naudio/mpeg=other.desktop;\n"},
        {"invalid UTF-8 elsewhere",
         invalidUtf8 + "[Default Applications]\naudio/x-wav=old.desktop;\nx-scheme-handler/a=\xfe\xff.desktop;\n" +
             invalidUtf8,
         {}},
        {"carriage returns",
         "[Default Applications]\r\naudio/x-wav=old.desktop;\r\n\r\n[Removed Associations]\r\naudio/ogg=x.desktop;\r\n",
         {}},
        {"groups the user left empty",
         "[Added Associations]\n\n[Default Applications]\naudio/x-wav=old.desktop;\n[Removed Associations]\n",
         {}},
        {"blanks around = and no line end at the end", "[Default Applications]\naudio/x-wav = old.desktop;", {}},
    };
    const SetupHome home;
    const fs::path list = home.root() / "config/mimeapps.list";
    // Each case rewrites the list and uses a fresh integration, so no state carries over between
    // cases.
    for (const auto& c : cases) {
        test::writeFile(list, c.before);
        DesktopIntegration integration(DesktopPlaces::current(), home.exe());
        // WAV is associated with true and MP3 with false. WAV is then expected first in both
        // groups, while MP3 only needs to appear among the added associations.
        ASSERT_TRUE(integration.associateTypes({"WAV"}, true)) << c.name;
        ASSERT_TRUE(integration.associateTypes({"MP3"}, false)) << c.name;
        EXPECT_EQ(first(glibReads(list, "Default Applications", "audio/x-wav")), "velmor.desktop") << c.name;
        EXPECT_EQ(first(glibReads(list, "Added Associations", "audio/x-wav")), "velmor.desktop") << c.name;
        const std::vector<std::string> mpeg = glibReads(list, "Added Associations", "audio/mpeg");
        EXPECT_NE(std::find(mpeg.begin(), mpeg.end(), "velmor.desktop"), mpeg.end()) << c.name;
        integration.removeAll();
        // Where after is empty, uninstall must restore the bytes exactly. In the unreadable-values
        // case, the lines GLib rejects are dropped instead.
        EXPECT_EQ(test::readFile(list), c.after.value_or(c.before)) << c.name;
    }
}

TEST(DesktopFiles, AProgramFolderWhoseNameIsNotUtf8IsRefusedWithNothingWritten) {
    // The home's program folder name holds bytes that are not valid UTF-8.
    const SetupHome home("prog\xff\xfe");
    home.putKestrin("zero");
    // Qt names such a program with replacement characters, or (its own file) not at all.
    for (const QString& exe : {home.exe(), QString()}) {
        ScriptedPrompts prompts;
        TOptions options(TOptionsEnvironment{home.path("options/velmor.ini"), home.path("home"), {}, {}, {}});
        TDialogSetup dialog(prompts, options, exe, true);
        std::optional<int> terminated;
        // Terminate and OpenReadme are stubbed so that neither exits the test nor opens a viewer.
        dialog.Terminate = [&](int code) { terminated = code; };
        dialog.OpenReadme = [](const QString&) {};
        // A snapshot taken before the click; tree leaves out the cache, which reading the folders
        // creates.
        const auto before = tree(home.root());
        dialog.ButtonInstall->click();
        EXPECT_EQ(prompts.texts(), QStringList{"程序所在文件夹的名称不是 UTF-8 编码，无法注册到桌面！"});
        // The refusal ends with code 1 after exactly one message, and the tree must not change.
        EXPECT_EQ(terminated, 1);
        EXPECT_EQ(tree(home.root()), before) << "nothing written for " << exe.toStdString();
    }
}

TEST(DesktopFiles, ThePageLaunchersAreMadeOnlyForPagesTheDeliveryHolds) {
    const SetupHome home;
    const fs::path program = home.root() / "prog", applications = home.root() / "data/applications";
    // With license.html gone from the program folder, its launcher must not be made.
    fs::remove(program / "license.html");
    // An earlier setup's item for a page the delivery never held goes.
    test::putFile(applications / "velmor-faq.desktop",
                  "[Desktop Entry]\nType=Application\nName=faq\nExec=xdg-open /x/faq.html\nX-Velmor-Installed=true\n");
    DesktopIntegration integration(DesktopPlaces::current(), home.exe());
    ASSERT_TRUE(integration.createProgramGroup());
    const std::string menu = test::readFile(home.root() / "config/menus/applications-merged/velmor-2.0.0.5.menu");
    const struct {
        const char* item;
        const char* page;
        bool made;
    } cases[] = {{"velmor-readme.desktop", "readme.html", true},
                 {"velmor-help.desktop", "Help/0.html", true},
                 {"velmor-license.desktop", "license.html", false},
                 {"velmor-tutorial.desktop", "tutorial.pdf", false},
                 {"velmor-faq.desktop", "faq.html", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(applications / c.item), c.made) << c.item;
        // A page gets a menu entry exactly when it gets a launcher.
        EXPECT_EQ(menu.find(std::string("<Filename>") + c.item + "</Filename>") != std::string::npos, c.made) << c.item;
        if (c.made) {
            // A made launcher opens the page by its absolute path in the program folder.
            EXPECT_NE(test::readFile(applications / c.item).find("Exec=xdg-open " + (program / c.page).string()),
                      std::string::npos)
                << c.item;
        }
    }
    // The main and uninstall entries are in the menu whatever pages exist.
    EXPECT_NE(menu.find("<Filename>velmor.desktop</Filename>"), std::string::npos);
    EXPECT_NE(menu.find("<Filename>velmor-uninstall.desktop</Filename>"), std::string::npos);
}
