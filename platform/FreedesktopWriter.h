#pragma once
// The one writer of the freedesktop files that tie a program into the user's desktop: desktop entries, the menu merge
// file with its directory entry, the user's mimeapps.list and a shared-mime-info package. Every text that comes from
// outside (folder names above all) is escaped for the file it goes into: the Desktop Entry string and Exec quoting
// rules, XML escaping for the menu and MIME files. Each write replaces its file atomically; a failure leaves the old
// file and answers false.
//
// mimeapps.list is edited, never rewritten from scratch: only our desktop ID is put into or taken out of a value, and
// a key or group that held nothing but ours goes with it, so the user's earlier choices come back as they were.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace velmor::platform {

// One argument of an Exec line as the Desktop Entry rules want it: `%` doubled, and in double quotes, with `"`, `` `
// ``,
// `$` and `\` escaped inside, when it holds a reserved character (space, quotes, `$`, ...). Plain paths stay unquoted,
// which simple readers of Exec (xdg-utils) need. The result comes before the string escaping of the file.
QString desktopExecArgument(const QString& argument);
// A string value for a desktop entry file: backslash, line breaks and tabs escaped.
QString desktopStringValue(const QString& value);

// A [Desktop Entry] group: keys in the order given.
struct DesktopEntry {
    std::vector<std::pair<QString, QString>> keys; // values already in their file form
    void set(const QString& key, const QString& value) { keys.emplace_back(key, value); }
    QString text() const;
};

// Writes the entry with mode 0644, or 0755 where the file is a launcher on the desktop.
bool writeDesktopEntry(const QString& path, const DesktopEntry& entry, bool executable = false);
// True when path is a file of ours: a desktop entry whose group holds X-Velmor-Installed=true.
bool isOwnDesktopEntry(const QString& path);

// The menu merge file: one sub-menu of Applications with its directory entry and the listed desktop files.
QString menuMergeText(const QString& menuName, const QString& directoryFile, const QStringList& desktopFiles);

// A shared-mime-info package of the program's own types.
struct OwnMimeType {
    QString type;    // "application/x-velmor-workspace"
    QString glob;    // "*.vwk"
    QString comment; // English
    QString commentZh;
    QString icon;
};
QString mimePackageText(const std::vector<OwnMimeType>& types);

// Writes text to path atomically (folders made as needed).
bool writeTextFile(const QString& path, const QString& text);

// The user's mimeapps.list as lines, edited in place.
class MimeAppsList {
public:
    explicit MimeAppsList(const QString& text = {});
    // Puts id in front of the type's value in group (made when missing); nothing when it is already there.
    void prepend(const QString& group, const QString& mimeType, const QString& id);
    // Puts id at the end of the value; nothing when it is already there.
    void append(const QString& group, const QString& mimeType, const QString& id);
    // Takes id out of every value of every group; a key left empty goes, and a group left without keys goes.
    void remove(const QString& id);
    QStringList ids(const QString& group, const QString& mimeType) const;
    QString text() const;

private:
    int findGroup(const QString& group) const;
    int findKey(int groupLine, const QString& key) const;
    int ensureKey(const QString& group, const QString& key);
    QStringList lines_;
};

inline constexpr const char* kDefaultApplications = "Default Applications";
inline constexpr const char* kAddedAssociations = "Added Associations";

// Whether the desktop already names a default handler for the type: a [Default Applications] value in a mimeapps.list
// of the XDG chain or a [MIME Cache] entry of an applications folder. A file of ours (id) does not count.
bool mimeTypeHasDefault(const QString& mimeType, const QString& ownId);

// update-desktop-database on the applications folder and update-mime-database on the mime folder of dataHome, each
// when installed (found along PATH); a missing tool is passed over.
void refreshDesktopDatabases(const QString& dataHome, bool mimeChanged);

} // namespace velmor::platform
