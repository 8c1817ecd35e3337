/*
 * Builds a throwaway user home for the setup tests. The constructor creates the XDG folders under
 * a test folder and points the environment at them through env_. It then seeds two foreign
 * application entries plus a mimeapps.list that names them as defaults, and writes a stub program
 * and its pages into the program folder. putKestrin and setDesktopFolder each rewrite a single
 * file and may be called again later. toolOutput runs tools that inherit the environment set here.
 */
#include "SetupHome.h"

#include <QFile>
#include <QProcess>

#include <fstream>

namespace fs = std::filesystem;

namespace velmor::test {

namespace {

// Creates the parent folders first, then writes the text, truncating any earlier content.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

} // namespace

SetupHome::SetupHome(const std::string& programFolderName) : programFolder_(programFolderName) {
    const fs::path& t = folder_.path();
    for (const char* sub : {"home", "config", "data", "cache", "state", "run", "etc-xdg", "sysdata", "tmp"})
        fs::create_directories(t / sub);
    // Per the XDG base directory rules, the runtime folder must have mode 0700.
    fs::permissions(t / "run", fs::perms::owner_all, fs::perm_options::replace);
    env_.set("HOME", (t / "home").string());
    env_.set("XDG_CONFIG_HOME", (t / "config").string());
    env_.set("XDG_DATA_HOME", (t / "data").string());
    env_.set("XDG_CACHE_HOME", (t / "cache").string());
    env_.set("XDG_STATE_HOME", (t / "state").string());
    env_.set("XDG_RUNTIME_DIR", (t / "run").string());
    env_.set("XDG_CONFIG_DIRS", (t / "etc-xdg").string());
    // /usr/share comes after the private system folder, so the system's applications and MIME data
    // are still found.
    env_.set("XDG_DATA_DIRS", (t / "sysdata").string() + ":/usr/share");
    env_.set("GIO_USE_VFS", "local");
    env_.set("VELMOR_TEST_LAUNCH_RECORD", (t / "launched.txt").string());
    env_.set("VELMOR_TEST_KESTRIN_MARK", (t / "kestrin.txt").string());
    env_.unset("XDG_CURRENT_DESKTOP");
    env_.unset("DBUS_SESSION_BUS_ADDRESS");
    setDesktopFolder("$HOME/桌面");
    for (const char* other : {"other", "old"}) {
        // other.desktop handles audio/mpeg and old.desktop handles audio/x-wav, matching the
        // defaults seeded just below.
        const std::string type = std::string(other) == "other" ? "audio/mpeg" : "audio/x-wav";
        write(t / "data/applications" / (std::string(other) + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=" + std::string(other) +
                  "\nExec=/bin/true %F\nMimeType=" + type + ";\n");
    }
    seeded_ = "[Default Applications]\naudio/mpeg=other.desktop;\naudio/x-wav=old.desktop;\n";
    write(t / "config/mimeapps.list", seeded_.toStdString());
    const fs::path program = t / programFolder_ / "velmor";
    // printf repeats '%s\n' once per argument, so the record holds one argument per line.
    write(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VELMOR_TEST_LAUNCH_RECORD\"\n");
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    // The pages the delivery holds beside the program.
    for (const char* page : {"readme.html", "license.html", "Help/0.html"})
        write(t / programFolder_ / page, "<html><body>" + std::string(page) + "</body></html>\n");
    // The folder mode is replaced outright with 0755, so the umask does not matter.
    fs::permissions(t / programFolder_, fs::perms(0755), fs::perm_options::replace);
}

void SetupHome::setDesktopFolder(const std::string& value) const {
    write(folder_.path() / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + value + "\"\n");
}

void SetupHome::putKestrin(const std::string& kind) const {
    const fs::path target = folder_.path() / programFolder_ / "Kestrin.so";
    // fs::copy_file with default options throws when the target exists, so the old file goes
    // first.
    fs::remove(target);
    if (kind == "empty") {
        write(target, "");
        return;
    }
    const fs::path fixtures = fs::path(std::getenv("VELMOR_TEST_BIN_DIR")) / "setup-fixtures";
    fs::copy_file(fixtures / (kind == "zero" ? "KestrinZero.so" : "KestrinNone.so"), target);
    fs::permissions(target, fs::perms(0755), fs::perm_options::replace);
}

// Any failure (not finished within 60 s, a crash, or a nonzero exit) gives an empty string, so a
// contains check on the result fails.
QString toolOutput(const QStringList& argv) {
    QProcess p;
    p.start(argv.front(), argv.mid(1));
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace velmor::test
