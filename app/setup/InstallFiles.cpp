/*
 * Does the file work of setup mostly through platform entry kinds, which tell a link apart from
 * what it points to. DeleteKnownFiles matches a folder against the fixed name list.
 * compareVersions orders versions for MergeSettings, which carries the old "_" settings into the
 * new files. The manifest functions keep the relative path lists that moveFiles follows on install
 * and removeInstalledFiles follows on uninstall; readManifest and removeInstalledFiles accept only
 * paths that safeRelative passes.
 */
#include "InstallFiles.h"

#include "ElfVersionNote.h"
#include "EntryMove.h"
#include "IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace velmor {

namespace {

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool isLinkOrFile(const QString& path) {
    const platform::EntryKind kind = platform::entryKind(native(path));
    return kind == platform::EntryKind::File || kind == platform::EntryKind::Link;
}

bool exists(const QString& path) { return platform::entryKind(native(path)) != platform::EntryKind::Missing; }

QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// A trailing "/" would look through the link.
bool isLink(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return platform::entryKind(native(path)) == platform::EntryKind::Link;
}

// Whether a folder-relative path passes through a link on its way down: nothing may be deleted through one.
bool throughLink(const QString& folder, const QString& path) {
    // Asks about each parent of path from the innermost up, never about path itself. For
    // "a/b/c.txt" it checks folder/a/b and then folder/a, and it stops when QFileInfo::path gives
    // ".".
    for (QString sub = QFileInfo(path).path(); sub != "." && !sub.isEmpty(); sub = QFileInfo(sub).path())
        if (isLink(withSlash(folder) + sub)) return true;
    return false;
}

bool moveOne(const QString& from, const QString& to) { return platform::moveEntry(native(from), native(to)); }

// The preset storage rule: the last-used values always, a preset unless the new file has one of the same name there.
void mergePresetKey(IniFile& fresh, const std::string& section, const std::string& key, const std::string& old) {
    // Keys match in upper case. For an ITEM key, the text up to and including the first "|" names
    // the preset. Against a fresh "Voice|44100", an old "Voice|22050" is dropped while an old
    // "Music|8000" overwrites the key. A fresh value without "|", or no fresh value at all, always
    // takes the old one.
    QString upper = QString::fromStdString(key).toUpper();
    if (upper.startsWith("ITEMDEFAULT")) {
        fresh.writeString(section, key, old);
        return;
    }
    if (!upper.startsWith("ITEM")) return;
    const std::string mine = fresh.readString(section, key, "");
    const size_t bar = mine.find('|');
    if (bar != std::string::npos && old.compare(0, bar + 1, mine, 0, bar + 1) == 0) return;
    fresh.writeString(section, key, old);
}

void mergeMainSettings(const IniFile& old, IniFile& fresh) {
    static const QString plain =
        QStringLiteral("General|Disk|Device|RAW Format|NewFileFormat|Level Meter|Display|ToolsListMItemCaption|"
                       "ToolsListExecution|ToolsListWorkingDir|ToolsListParameters|Recent Files|")
            .toUpper();
    static const QString presets = QStringLiteral("DialogMediaRecord|DialogFileNew|DialogMediaRecordAudio|").toUpper();
    for (const std::string& section : old.readSections()) {
        const QString upper = QString::fromStdString(section).toUpper();
        // The old file's version section is never carried, so the new file keeps its own.
        if (upper == "CURRENTVERSION") continue;
        for (const auto& [key, value] : old.readSectionValues(section)) {
            // An empty old value never blanks a new one; sections on none of the lists are
            // dropped.
            if (value.empty()) continue;
            // Section names are looked up as whole names of the lists, not as any piece of their text.
            if (plain.split(u'|', Qt::SkipEmptyParts).contains(upper))
                fresh.writeString(section, key, value);
            else if (upper == "DEFAULTRIFFINFO" && QString::fromStdString(key).toUpper() != "ISFT")
                fresh.writeString(section, key, value);
            else if (presets.split(u'|', Qt::SkipEmptyParts).contains(upper))
                mergePresetKey(fresh, section, key, value);
        }
    }
}

void mergePlugInSettings(const IniFile& old, IniFile& fresh) {
    for (const std::string& section : old.readSections())
        for (const auto& [key, value] : old.readSectionValues(section)) mergePresetKey(fresh, section, key, value);
}

// Rejects empty paths, absolute paths, and any part that is empty, "." or "..". So "a//b", "a/"
// and "docs/../x" all fail, while "docs/x.pdf" passes.
bool safeRelative(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/')) return false;
    for (const QString& part : path.split(u'/'))
        if (part.isEmpty() || part == "." || part == "..") return false;
    return true;
}

} // namespace

// Built once on the first call and then shared; DeleteKnownFiles reports a name's position here
// plus one to its step.
const QStringList& knownFileNames() {
    static const QStringList names{"velmor",
                                   "velmor.manifest",
                                   "velmor.installed",
                                   "SPLASH.so",
                                   "Kestrin.so",
                                   "addtomaillist.html",
                                   "faq.html",
                                   "FAVORITE.INI",
                                   "license.html",
                                   "readme.html",
                                   "tutorial.pdf",
                                   "update.ini",
                                   "Urls.html",
                                   "VELMOR.INI",
                                   "Tessaly.so",
                                   "VelmorConvert.ini",
                                   "Quillet.so",
                                   "VelmorFilter1.ini",
                                   "AMBREL.INI",
                                   "Ambrel.so",
                                   "MIRROW.INI",
                                   "Mirrow.so",
                                   "CORVAND.INI",
                                   "Corvand.so",
                                   "BRANNOCK.INI",
                                   "Brannock.so",
                                   "PELLINOR.INI",
                                   "Pellinor.so",
                                   "SELVANE.INI",
                                   "Selvane.so",
                                   "Caddow.ini",
                                   "Caddow.so",
                                   "Ostrane.ini",
                                   "Ostrane.so",
                                   "WavIO.so",
                                   "Faunell.so",
                                   "flac",
                                   "metaflac",
                                   "mpcdec",
                                   "mpcenc",
                                   "speexdec",
                                   "speexenc"};
    // Ours after the fixed list, so that its positions stay: the update check's and printing's libraries.
    static const QStringList all = names + QStringList{"UPDATE.so", "PRINT.so"};
    return all;
}

void DeleteKnownFiles(const QString& folder, const QString& moveTarget, bool moveIni, const KnownFileStep& step,
                      const QSet<QString>* deletable) {
    // A folder that is a link is someone else's: nothing in it is ours to move or delete.
    if (isLink(folder)) return;
    // Matching ignores case: "velmor.ini" on disk finds "VELMOR.INI" at index 13 and is reported
    // to step as 14.
    QStringList upper;
    for (const QString& name : knownFileNames()) upper.append(name.toUpper());
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        const qsizetype position = upper.indexOf(name.toUpper());
        if (position < 0) continue;
        // The step is reported before the kind check, so a folder bearing a known name still
        // counts as a step but is left in place.
        if (step) step(int(position) + 1);
        const QString path = withSlash(folder) + name;
        if (!isLinkOrFile(path)) continue;
        // In this mode every known ".INI" match moves and none is deleted. moveTarget is joined to
        // the name with no slash, so it must end in one. An existing target or a failed move
        // leaves the file where it is.
        if (moveIni && name.toUpper().endsWith(".INI")) {
            const QString to = moveTarget + name;
            if (!exists(to)) moveOne(path, to);
            continue;
        }
        if (deletable && !deletable->contains(name)) continue;
        QFile::remove(path);
    }
}

void GetFileVersionText(const QString& fileName, QString& version) {
    // QFileInfo::exists follows a link, so a link to nothing leaves version unchanged, just like a
    // missing file.
    if (!QFileInfo::exists(fileName)) return;
    const auto numbers = platform::readElfVersionNote(native(fileName));
    if (!numbers) {
        version.clear();
        return;
    }
    version = QStringLiteral("%1.%2.%3.%4").arg((*numbers)[0]).arg((*numbers)[1]).arg((*numbers)[2]).arg((*numbers)[3]);
}

int compareVersions(const QString& a, const QString& b) {
    // An empty text gives no numbers and so equals "0". Each part must be non-empty digits that
    // fit in 64 bits; otherwise both texts are compared as bytes.
    const auto numbers = [](const QString& text, QList<qulonglong>& out) {
        if (text.isEmpty()) return true;
        for (const QString& part : text.split(u'.')) {
            bool ok = false;
            const qulonglong n = part.toULongLong(&ok);
            if (!ok || part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
                return false;
            out.append(n);
        }
        return true;
    };
    QList<qulonglong> x, y;
    // The fallback answers only a sign, taken from the UTF-8 bytes: "1.7a" against "1.7" is
    // positive.
    if (!numbers(a, x) || !numbers(b, y)) return a.toUtf8().compare(b.toUtf8());
    // The shorter list is padded with 0. "1.7" against "1.7.0.7111" meets 0 against 7111 at the
    // fourth number and answers -1; "1.10" against "1.9" answers 1.
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qulonglong p = x.value(i, 0), q = y.value(i, 0);
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

void MergeSettings(const QString& sourceFolder, const QString& oldVersion) {
    if (oldVersion.isEmpty() || compareVersions(oldVersion, QStringLiteral("1.7.0.7111")) < 0) return;
    QStringList collected;
    // Searches every subfolder, hidden files included. Links to files are skipped at the name
    // check, so they are neither merged nor deleted.
    QDirIterator it(sourceFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.startsWith(u'_') && name.toUpper().endsWith(".INI") && !QFileInfo(path).isSymLink())
            collected.append(path);
    }
    static const QStringList plugIns{"MIRROW.INI",  "BRANNOCK.INI",      "PELLINOR.INI",     "CORVAND.INI",
                                     "SELVANE.INI", "VELMORCONVERT.INI", "VELMORFILTER1.INI"};
    for (const QString& oldPath : collected) {
        const QFileInfo info(oldPath);
        const QString name = info.fileName().mid(1).toUpper();
        // The new file as the delivery names it, whatever its case; the old name's case when there is none.
        QString freshPath = info.absolutePath() + u'/' + info.fileName().mid(1);
        for (const QString& entry : info.dir().entryList(QDir::Files))
            if (entry.toUpper() == name) freshPath = info.absolutePath() + u'/' + entry;
        // UPDATE.INI is never merged; its old copy is only deleted with the rest at the end.
        if (name == "UPDATE.INI") continue;
        if (name == "FAVORITE.INI" || name == "AMBREL.INI") {
            QFile::remove(freshPath);
            QFile::rename(oldPath, freshPath);
            continue;
        }
        // The old file is only read; the new one is changed in memory and written back by
        // updateFile. Names on no list are left untouched here.
        const IniFile old(native(oldPath));
        IniFile fresh(native(freshPath));
        if (name == "VELMOR.INI")
            mergeMainSettings(old, fresh);
        else if (plugIns.contains(name))
            mergePlugInSettings(old, fresh);
        else
            continue;
        fresh.updateFile();
    }
    for (const QString& path : collected) QFile::remove(path);
}

QStringList readManifest(const QString& file) {
    QFile f(file);
    // A missing or unreadable manifest and a manifest with one bad line both give an empty list,
    // so the caller cannot tell them apart.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList paths;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty()) continue;
        if (!safeRelative(line)) return {};
        paths.append(line);
    }
    return paths;
}

bool writeManifest(const QString& file, const QStringList& paths) {
    // QSaveFile writes to a temporary file and replaces file only on commit, so a failed write
    // leaves the earlier manifest as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const QString& path : paths) f.write(path.toUtf8() + '\n');
    return f.commit();
}

bool moveFiles(const QString& source, const QString& target, const QStringList& paths) {
    for (const QString& path : paths) {
        const QString from = withSlash(source) + path, to = withSlash(target) + path;
        if (!isLinkOrFile(from)) return false;
        if (!QDir().mkpath(QFileInfo(to).absolutePath())) return false;
        // An existing file or link at the target is removed first; files moved before a failure
        // stay in target.
        if (exists(to) && !QFile::remove(to)) return false;
        if (!moveOne(from, to)) return false;
    }
    return true;
}

void removeInstalledFiles(const QString& folder, const QStringList& paths) {
    QSet<QString> folders;
    // A path that fails safeRelative is skipped whole, so neither the path nor its folders are
    // touched.
    for (const QString& path : paths) {
        if (!safeRelative(path)) continue;
        const QString file = withSlash(folder) + path;
        // The file goes only when no folder on its way down is a link; a link at the file's own
        // place is removed as a link.
        if (!throughLink(folder, path) && isLinkOrFile(file)) QFile::remove(file);
        for (QString sub = QFileInfo(path).path(); sub != "." && !sub.isEmpty(); sub = QFileInfo(sub).path())
            folders.insert(sub);
    }
    QStringList deepest(folders.begin(), folders.end());
    // More slashes sort first, so for "a/b/x" and "a/y" the folder "a/b" is tried before "a" and
    // can leave it empty.
    std::sort(deepest.begin(), deepest.end(),
              [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    // A folder of ours that is now a link goes as the link; what it points to stays.
    for (const QString& sub : deepest) {
        const QString path = withSlash(folder) + sub;
        if (throughLink(folder, sub)) continue;
        // rmdir deletes only an empty folder, so folders still holding user files stay.
        if (isLink(path))
            QFile::remove(path);
        else
            QDir().rmdir(path);
    }
    QDir().rmdir(folder);
}

} // namespace velmor
