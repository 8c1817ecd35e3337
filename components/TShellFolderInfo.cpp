#include "TShellFolderInfo.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

namespace {

QString withoutTrailingSlash(QString path) {
    path = QDir::cleanPath(path);
    return path;
}

QString home() { return withoutTrailingSlash(qEnvironmentVariable("HOME", QDir::homePath())); }

// An XDG base folder from its variable, or the default under $HOME. Relative values are ignored, as the base-folder
// rules require.
QString baseFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return withoutTrailingSlash(value);
    return home() + fallback;
}

QString configHome() { return baseFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")); }
QString dataHome() { return baseFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")); }
QString cacheHome() { return baseFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")); }

// user-dirs.dirs holds shell-style lines XDG_xxx_DIR="$HOME/yyy" or "/absolute"; anything else is ignored.
QHash<QString, QString> readUserDirs() {
    QHash<QString, QString> dirs;
    QFile file(configHome() + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return dirs;
    static const QRegularExpression line(QStringLiteral(R"re(^\s*(XDG_[A-Z]+_DIR)\s*=\s*"((?:[^"\\]|\\.)*)"\s*$)re"));
    static const QRegularExpression escaped(QStringLiteral(R"(\\(.))"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const auto match = line.match(in.readLine());
        if (!match.hasMatch()) continue;
        QString value = match.captured(2);
        value.replace(escaped, QStringLiteral("\\1"));
        if (value.startsWith(QLatin1String("$HOME/")))
            value = home() + value.mid(5);
        else if (value == QLatin1String("$HOME"))
            value = home();
        else if (!value.startsWith(u'/'))
            continue;
        dirs.insert(match.captured(1), withoutTrailingSlash(value));
    }
    return dirs;
}

} // namespace

TShellFolderInfo::TShellFolderInfo() {
    const QHash<QString, QString> dirs = readUserDirs();
    // Without an entry, xdg-user-dirs uses $HOME/Desktop for the desktop and $HOME for the others.
    Desktop = dirs.value(QStringLiteral("XDG_DESKTOP_DIR"), home() + QStringLiteral("/Desktop"));
    Personal = dirs.value(QStringLiteral("XDG_DOCUMENTS_DIR"), home());
    Templates = dirs.value(QStringLiteral("XDG_TEMPLATES_DIR"), home());
    AppData = configHome();
    Programs = dataHome() + QStringLiteral("/applications");
    StartMenu = Programs;
    Startup = configHome() + QStringLiteral("/autostart");
    Fonts = dataHome() + QStringLiteral("/fonts");
    // Favorites, NetHood, Recent, SendTo, QuickLaunch, WindowsDir and SystemDir have no counterpart: left empty.
    const QString temp = privateTempFolder();
    TempPath = temp.isEmpty() ? QString() : temp + u'/';
}

QString TShellFolderInfo::privateTempFolder() {
    const QString folder = cacheHome() + QStringLiteral("/velmor/tmp");
    if (!QDir().mkpath(folder)) return {};
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
    if ((st.st_mode & 0777) != 0700 && chmod(native.constData(), 0700) != 0) return {};
    return folder;
}

const TShellFolderInfo& ShellFolderInfo() {
    static const TShellFolderInfo info;
    return info;
}

} // namespace velmor
