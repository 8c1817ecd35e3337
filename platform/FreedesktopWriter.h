#pragma once
// The one writer of the freedesktop files that tie a program into the user's desktop: desktop entries, the menu merge
// file with its directory entry, the user's mimeapps.list and a shared-mime-info package. Every text that comes from
// outside (folder names above all) is escaped for the file it goes into: the Desktop Entry string and Exec quoting
// rules, XML escaping for the menu and MIME files. Each write replaces its file atomically; a failure leaves the old
// file and answers false. A file of ours replaces the name itself, so a link planted there is replaced, never written
// through; the user's mimeapps.list is written through a link the user made, keeping its mode.
//
// mimeapps.list is edited as bytes, line by line, never rewritten from scratch: only our desktop ID is put into or
// taken out of the value GLib reads, and a key or group that held nothing but ours goes with it, so the user's file
// comes back byte for byte where nothing in it was ours.

#include <QByteArray>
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

// Writes a file of ours (folders made as needed): the name itself is replaced, with exactly mode.
bool writeOwnFile(const QString& path, const QByteArray& data, unsigned mode = 0644);
// Writes the user's own file: through a link the user made there, keeping the file's mode.
bool writeUserFile(const QString& path, const QByteArray& data);

// The user's mimeapps.list as its lines of bytes, edited in place. It is read as GLib's key files are: a group named
// twice is one group, and of a key named twice in it the last one counts; a line ends in "\n" or "\r\n".
class MimeAppsList {
public:
    explicit MimeAppsList(const QByteArray& data = {});
    // Puts id in front of the value GLib reads for the type in group (key and group made when missing); nothing when it
    // is already there. A value GLib cannot read (invalid escape or UTF-8) had no effect and is replaced by id.
    void prepend(const QString& group, const QString& mimeType, const QString& id);
    // Puts id at the end of that value, by the same rules.
    void append(const QString& group, const QString& mimeType, const QString& id);
    // Takes id out of every value of every group; a key left empty goes, and a group it left without lines goes.
    void remove(const QString& id);
    // The list GLib reads for the type in group; empty when it cannot read it.
    QStringList ids(const QString& group, const QString& mimeType) const;
    QByteArray data() const;

private:
    void add(const QString& group, const QString& mimeType, const QString& id, bool front);
    int effectiveKey(const QByteArray& group, const QByteArray& key) const;
    QList<QByteArray> lines_;
    bool finalNewline_ = true;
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
