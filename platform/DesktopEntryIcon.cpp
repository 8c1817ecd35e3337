/*
 * Searches the given folders, or those of desktopEntryFolders, in order. In each folder it gathers
 * and sorts every readable .desktop file below it and reads a few keys from each file's [Desktop
 * Entry] group. The first entry that is not hidden, has an Icon and names the program returns that
 * Icon. firstWord cuts the program word out of Exec, and names compares it with the program.
 */
#include "DesktopEntryIcon.h"

#include "Folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace velmor::platform {

namespace {

struct Entry {
    QString exec, tryExec, icon;
    bool hidden = false;
};

// The keys of the [Desktop Entry] group; localised keys ("Icon[zh_CN]") are not the ones wanted.
Entry readEntry(const QString& file) {
    // Lines before the first group header or in any other group are skipped, as are comments and
    // lines with no key before '='. A key given twice keeps its last value. A file that cannot be
    // opened gives an empty entry, which the caller skips for its empty Icon.
    Entry entry;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return entry;
    QTextStream in(&f);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || line.startsWith(QLatin1Char('#')) || eq <= 0) continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    return entry;
}

// The program word of an Exec line: the first word, with the desktop-entry format's double quotes and backslash escapes
// undone.
QString firstWord(const QString& exec) {
    // Leading spaces are skipped, since a space only ends a word that has begun. Quotes are
    // dropped and switch quoting on and off; backslash escapes are undone only inside quotes. E.g.
    // "/opt/my app/run" --x gives /opt/my app/run.
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty()) break;
        } else {
            word += c;
        }
    }
    return word;
}

// An empty word never matches. A bare word is compared with the file name alone; a word with a
// slash matches by absolute path, or by canonical path when that file exists, so a link to the
// program also counts.
bool names(const QString& word, const QFileInfo& program) {
    if (word.isEmpty()) return false;
    if (!word.contains(QLatin1Char('/'))) return word == program.fileName();
    const QFileInfo other(word);
    return other.absoluteFilePath() == program.absoluteFilePath() ||
           (other.exists() && other.canonicalFilePath() == program.canonicalFilePath());
}

// Relative bases are dropped.
void appendFolder(QStringList& folders, const QString& base) {
    if (QDir::isAbsolutePath(base)) folders << QDir(base).filePath(QStringLiteral("applications"));
}

} // namespace

QStringList desktopEntryFolders() {
    QStringList folders;
    appendFolder(folders, QString::fromStdString(xdgBaseFolder(XdgBase::Data)));
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // Used when the variable is unset or empty.
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) appendFolder(folders, dir);
    return folders;
}

QString desktopEntryIconFor(const QString& programPath) {
    return desktopEntryIconFor(programPath, desktopEntryFolders());
}

QString desktopEntryIconFor(const QString& programPath, const QStringList& folders) {
    const QFileInfo program(programPath);
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext()) files << it.next();
        files.sort(); // the same entry wins on every run
        for (const QString& file : files) {
            const Entry entry = readEntry(file);
            if (entry.hidden || entry.icon.isEmpty()) continue;
            if (names(entry.tryExec, program) || names(firstWord(entry.exec), program)) return entry.icon;
        }
    }
    return {};
}

} // namespace velmor::platform
