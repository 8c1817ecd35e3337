#pragma once
// A user's home for the setup tests, all in a private test folder: HOME and every XDG folder point into it, the
// desktop folder is named "桌面" by user-dirs.dirs, mimeapps.list is seeded (audio/mpeg handled by other.desktop,
// audio/x-wav by old.desktop, both real entries), and a program folder holds a stub program that writes its
// arguments, one a line, to the file VELMOR_TEST_LAUNCH_RECORD names, and the pages the delivery holds (readme,
// licence, Help/0.html). The environment comes back with the object.

#include "ScopedEnvironment.h"
#include "TestFolder.h"

#include <QString>

#include <filesystem>
#include <string>

namespace velmor::test {

class SetupHome {
public:
    // programFolderName: the program folder's name below the test folder (spaces, quotes, "$" and "%" welcome).
    explicit SetupHome(const std::string& programFolderName = "prog");

    QString path(const std::filesystem::path& name = {}) const { return QString::fromStdString(folder_.str(name)); }
    const std::filesystem::path& root() const { return folder_.path(); }
    QString programFolder() const { return path(programFolder_); }
    QString exe() const { return programFolder() + "/velmor"; }
    QString seededMimeApps() const { return seeded_; }
    QString mimeAppsList() const { return path("config/mimeapps.list"); }
    QString applications() const { return path("data/applications"); }
    QString desktop() const { return path("home/桌面"); }
    // A Kestrin.so beside the program: "zero" answers 0, "none" has no entry, "empty" is an empty file.
    void putKestrin(const std::string& kind) const;
    // Points the desktop folder somewhere else (user-dirs.dirs).
    void setDesktopFolder(const std::string& value) const;

private:
    TestFolder folder_{"setup"};
    ScopedEnvironment env_;
    std::string programFolder_;
    QString seeded_;
};

// Runs a tool of the test's environment; its standard output, trimmed; empty when it fails.
QString toolOutput(const QStringList& argv);

} // namespace velmor::test
