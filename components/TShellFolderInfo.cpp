/*
 * Fills the folder fields once, from the user-dirs file read by readUserDirs and from the XDG base
 * folders, using fallbacks where an entry is missing. ShellFolderInfo holds the single instance as
 * a function-local static. C++ builds such a static on the first call, only once even when several
 * threads call at the same moment.
 */
#include "TShellFolderInfo.h"

#include "Folders.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

namespace velmor {

namespace {

// decodeName turns the local 8-bit file-name bytes into a QString.
QString fromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString home() { return fromNative(platform::userHome()); }

QString configHome() { return fromNative(platform::xdgBaseFolder(platform::XdgBase::Config)); }
QString dataHome() { return fromNative(platform::xdgBaseFolder(platform::XdgBase::Data)); }

// A folder below another; empty when there is no folder to start from.
QString below(const QString& folder, QLatin1String name) {
    // cleanPath drops doubled and trailing slashes, so the result has no trailing "/".
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + u'/' + name);
}

// user-dirs.dirs holds shell-style lines XDG_xxx_DIR="$HOME/yyy" or "/absolute"; anything else is ignored.
QHash<QString, QString> readUserDirs() {
    QHash<QString, QString> dirs;
    const QString config = configHome();
    // Without a config folder there is no file to read; the fields fall back to their defaults.
    if (config.isEmpty()) return dirs;
    QFile file(below(config, QLatin1String("user-dirs.dirs")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return dirs;
    static const QRegularExpression line(QStringLiteral(R"re(^\s*(XDG_[A-Z]+_DIR)\s*=\s*"((?:[^"\\]|\\.)*)"\s*$)re"));
    static const QRegularExpression escaped(QStringLiteral(R"(\\(.))"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const auto match = line.match(in.readLine());
        if (!match.hasMatch()) continue;
        QString value = match.captured(2);
        // A backslash escape keeps the character after it, so \" becomes ".
        value.replace(escaped, QStringLiteral("\\1"));
        if (value.startsWith(QLatin1String("$HOME/")) || value == QLatin1String("$HOME")) {
            if (home().isEmpty()) continue;
            // mid(5) keeps the slash: "$HOME/Music" becomes home + "/Music", and "$HOME" alone
            // becomes the home folder. A line using $HOME is skipped when the home folder is
            // unknown.
            value = home() + value.mid(5);
        } else if (!value.startsWith(u'/')) {
            continue;
        }
        // QHash::insert replaces, so a later line for the same key wins.
        dirs.insert(match.captured(1), QDir::cleanPath(value));
    }
    return dirs;
}

} // namespace

TShellFolderInfo::TShellFolderInfo() {
    const QHash<QString, QString> dirs = readUserDirs();
    // Without an entry, xdg-user-dirs uses $HOME/Desktop for the desktop and $HOME for the others.
    Desktop = dirs.value(QStringLiteral("XDG_DESKTOP_DIR"), below(home(), QLatin1String("Desktop")));
    Personal = dirs.value(QStringLiteral("XDG_DOCUMENTS_DIR"), home());
    Templates = dirs.value(QStringLiteral("XDG_TEMPLATES_DIR"), home());
    AppData = configHome();
    Programs = below(dataHome(), QLatin1String("applications"));
    // Start menu and programs both map to the applications folder.
    StartMenu = Programs;
    Startup = below(configHome(), QLatin1String("autostart"));
    Fonts = below(dataHome(), QLatin1String("fonts"));
    // Favorites, NetHood, Recent, SendTo, QuickLaunch, WindowsDir and SystemDir have no counterpart: left empty.
    const QString temp = privateTempFolder();
    // Only a non-empty folder gets the trailing "/"; with no folder, TempPath stays empty.
    TempPath = temp.isEmpty() ? QString() : temp + u'/';
}

QString TShellFolderInfo::privateTempFolder() { return fromNative(platform::defaultTempFolder()); }

const TShellFolderInfo& ShellFolderInfo() {
    static const TShellFolderInfo info;
    return info;
}

} // namespace velmor
