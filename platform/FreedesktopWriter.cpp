/*
 * Writes the files that register the program with a freedesktop desktop: desktop entries, menu
 * merge files and shared MIME packages. It also edits mimeapps.list files line by line.
 * MimeAppsList keeps a file as its raw lines and parses each one again on use, so every line it
 * does not change, with its comments and line end, comes back as it was from data(). Own files go
 * through replaceOwnFile and user files through writeFileAtomic, once their folder exists.
 * mimeTypeHasDefault reads the lists along the XDG search paths, and refreshDesktopDatabases runs
 * the cache tools when they are on the path.
 */
#include "FreedesktopWriter.h"

#include "FileOps.h"
#include "Folders.h"
#include "ProgramSearch.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace velmor::platform {

namespace {

QString fromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A line without the carriage return of a "\r\n" end, and that end, which an edited line keeps.
QByteArray content(const QByteArray& line) { return line.endsWith('\r') ? line.chopped(1) : line; }
// Lines are split at "\n" only, so in a "\r\n" file each line keeps its "\r" at the end.
QByteArray lineEnd(const QByteArray& line) { return line.endsWith('\r') ? "\r" : ""; }

// A line as GLib's key file reader takes it: leading white space skipped; a comment, a group header ("[name]" with
// only blanks after it) or a key, whose name drops the blanks before "=" and whose value starts after the blanks
// that follow it.
struct KeyFileLine {
    enum Kind { Other, Group, Key } kind = Other;
    QByteArray name;
    qsizetype valueAt = 0;
};

KeyFileLine parseLine(const QByteArray& line) {
    const QByteArray s = content(line);
    qsizetype start = 0;
    while (start < s.size() && isSpace(s[start])) ++start;
    KeyFileLine parsed;
    // An empty or blank line, or a comment, is Other.
    if (start == s.size() || s[start] == '#') return parsed;
    if (s[start] == '[') {
        const qsizetype close = s.indexOf(']', start);
        qsizetype after = close + 1;
        while (close >= 0 && after < s.size() && (s[after] == ' ' || s[after] == '\t')) ++after;
        // A header must end at its "]", with only spaces or tabs after it: "[Group] x" is not a
        // header and is tried as a key below, and so is a line with no "]".
        if (close >= 0 && after == s.size()) {
            parsed.kind = KeyFileLine::Group;
            parsed.name = s.mid(start + 1, close - start - 1);
            return parsed;
        }
    }
    const qsizetype eq = s.indexOf('=', start);
    // No "=" at all (-1), or "=" as the first character after the blanks (an empty key name),
    // leaves the line Other.
    if (eq <= start) return parsed;
    qsizetype keyEnd = eq;
    while (keyEnd > start && isSpace(s[keyEnd - 1])) --keyEnd;
    qsizetype value = eq + 1;
    while (value < s.size() && isSpace(s[value])) ++value;
    parsed.kind = KeyFileLine::Key;
    parsed.name = s.mid(start, keyEnd - start);
    // valueAt indexes the line without its "\r", which matches the raw line, since the "\r" can
    // only stand at the end.
    parsed.valueAt = value;
    return parsed;
}

// The pieces of a list value as they stand, split at every ";" that is not escaped; "a;b;" gives "a", "b" and "".
QList<QByteArray> pieces(const QByteArray& value) {
    // Starts with one empty piece, so an empty value gives one empty piece and "a;" gives "a" and
    // "".
    QList<QByteArray> out{QByteArray()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == ';') {
            out.append(QByteArray());
            continue;
        }
        out.last() += value[i];
        // The escaped character is kept together with its backslash, so "\;" stays inside one
        // piece as written.
        if (value[i] == '\\' && i + 1 < value.size()) out.last() += value[++i];
    }
    return out;
}

// A list is closed when it ends with ";": at least two pieces and an empty last one; "" alone
// gives one piece and is not closed.
bool closedList(const QList<QByteArray>& parts) { return parts.size() > 1 && parts.last().isEmpty(); }

// What GLib's string lists accept: UTF-8, and no escapes but \s \n \t \r \\ and \;.
bool readableValue(const QByteArray& value) {
    if (!QByteArrayView(value).isValidUtf8()) return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') continue;
        // A backslash at the very end, or before any other character, makes the whole value
        // unreadable.
        if (++i == value.size() || !QByteArray("sntr\\;").contains(value[i])) return false;
    }
    return true;
}

QString unescaped(const QByteArray& piece) {
    QByteArray out;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        char c = piece[i];
        if (c == '\\' && i + 1 < piece.size()) {
            c = piece[++i];
            // "\\" and "\;" fall through to the escaped character itself.
            c = c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

// A value without id, keeping the rest of its text as it stood (separators included); empty when nothing is left.
QByteArray withoutId(const QByteArray& value, const QByteArray& id) {
    QList<QByteArray> parts = pieces(value);
    const bool closed = closedList(parts);
    if (closed) parts.removeLast();
    // Raw pieces are compared, so an id matches only as it stands unescaped in the file; without a
    // match the value comes back unchanged.
    if (parts.removeAll(id) == 0) return value;
    if (parts.isEmpty()) return {};
    // Example: removing "me" from "a;me;b;" gives "a;b;"; removing it from "me;" leaves nothing,
    // so the result is empty.
    return parts.join(';') + (closed ? QByteArray(";") : QByteArray());
}

bool mimeAppsNamesDefault(const QString& file, const QString& mimeType, const QString& ownId, const QString& group) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const MimeAppsList list(f.readAll());
    const QStringList ids = list.ids(group, mimeType);
    for (const QString& id : ids)
        if (id != ownId) return true;
    return false;
}

QStringList searchFolders(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    QStringList folders;
    for (const QString& folder : (value.isEmpty() ? fallback : value).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder)) folders.append(folder);
    return folders;
}

} // namespace

QString desktopExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool plain = !argument.isEmpty() &&
                       std::none_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    // A plain argument needs only its "%" doubled, since field codes start with it: "50%" becomes
    // "50%%".
    if (plain) return QString(argument).replace(u'%', QStringLiteral("%%"));
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Inside the quotes only these four characters get a backslash, and "%" is still doubled:
        // a b$ becomes "a b\$".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

QString desktopStringValue(const QString& value) {
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    // A leading space would be taken for the space around "=".
    if (out.startsWith(u' ')) out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QString DesktopEntry::text() const {
    QString text = QStringLiteral("[Desktop Entry]\n");
    // Keys come in their own order and values are written as they stand, without escaping.
    for (const auto& [key, value] : keys) text += key + u'=' + value + u'\n';
    return text;
}

bool writeOwnFile(const QString& path, const QByteArray& data, unsigned mode) {
    // Any missing parent folders are created first; if that fails, the result is false and nothing
    // is written.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return replaceOwnFile(QFile::encodeName(path).toStdString(), std::string_view(data.constData(), data.size()), mode);
}

bool writeUserFile(const QString& path, const QByteArray& data) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return writeFileAtomic(QFile::encodeName(path).toStdString(), std::string_view(data.constData(), data.size()));
}

bool writeDesktopEntry(const QString& path, const DesktopEntry& entry, bool executable) {
    // The mode is set exactly, since replaceOwnFile does not apply the umask.
    return writeOwnFile(path, entry.text().toUtf8(), executable ? 0755 : 0644);
}

bool isOwnDesktopEntry(const QString& path) {
    // A link under the name never counts as ours, whatever it points to.
    if (QFileInfo(path).isSymLink()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    while (!file.atEnd())
        if (QString::fromUtf8(file.readLine()).trimmed() == QLatin1String("X-Velmor-Installed=true")) return true;
    return false;
}

QString menuMergeText(const QString& menuName, const QString& directoryFile, const QStringList& desktopFiles) {
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeDTD(QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">"));
    xml.writeStartElement(QStringLiteral("Menu"));
    xml.writeTextElement(QStringLiteral("Name"), QStringLiteral("Applications"));
    xml.writeStartElement(QStringLiteral("Menu"));
    xml.writeTextElement(QStringLiteral("Name"), menuName);
    xml.writeTextElement(QStringLiteral("Directory"), directoryFile);
    xml.writeStartElement(QStringLiteral("Include"));
    for (const QString& file : desktopFiles) xml.writeTextElement(QStringLiteral("Filename"), file);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

QString mimePackageText(const std::vector<OwnMimeType>& types) {
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const OwnMimeType& t : types) {
        xml.writeStartElement(QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), t.type);
        xml.writeTextElement(QStringLiteral("comment"), t.comment);
        xml.writeStartElement(QStringLiteral("comment"));
        xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("zh_CN"));
        xml.writeCharacters(t.commentZh);
        xml.writeEndElement();
        xml.writeEmptyElement(QStringLiteral("icon"));
        xml.writeAttribute(QStringLiteral("name"), t.icon);
        xml.writeEmptyElement(QStringLiteral("glob"));
        xml.writeAttribute(QStringLiteral("pattern"), t.glob);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

MimeAppsList::MimeAppsList(const QByteArray& data) {
    if (data.isEmpty()) return;
    // Empty input keeps no lines, so data() gives empty back; splitting "a\nb\n" gives "a", "b"
    // and "", and that empty last piece records the final newline.
    lines_ = data.split('\n');
    finalNewline_ = lines_.last().isEmpty();
    if (finalNewline_) lines_.removeLast();
}

int MimeAppsList::effectiveKey(const QByteArray& group, const QByteArray& key) const {
    int found = -1;
    bool inGroup = false;
    for (int i = 0; i < lines_.size(); ++i) {
        const KeyFileLine line = parseLine(lines_[i]);
        if (line.kind == KeyFileLine::Group)
            inGroup = line.name == group;
        else if (inGroup && line.kind == KeyFileLine::Key && line.name == key)
            found = i;
    }
    return found;
}

void MimeAppsList::add(const QString& group, const QString& mimeType, const QString& id, bool front) {
    const QByteArray name = group.toUtf8(), key = mimeType.toUtf8(), mine = id.toUtf8();
    if (const int k = effectiveKey(name, key); k >= 0) {
        const QByteArray& line = lines_[k];
        const qsizetype at = parseLine(line).valueAt;
        const QByteArray value = content(line).mid(at);
        const QList<QByteArray> parts = pieces(value);
        QByteArray next = mine + ';';
        // An empty or unreadable value is replaced by our id alone rather than edited, and an id
        // already listed leaves the line unchanged.
        if (readableValue(value) && !value.isEmpty()) {
            if (parts.contains(mine)) return;
            if (front)
                next += value;
            else
                next = value + (closedList(parts) ? mine + ';' : ';' + mine);
        }
        // The text before the value (key, "=" and blanks) and the line's "\r" end stay as they
        // were.
        lines_[k] = line.left(at) + next + lineEnd(line);
        return;
    }
    // After the last line of the group's first block that holds any, before the blank lines that part it from the
    // next group. Without such a block the group goes at the end again (GLib joins them), so that a group the user
    // left empty stays empty once ours is out. No blank line is added: taking ours out leaves the file as it was.
    int after = -1;
    bool inGroup = false;
    for (int i = 0; i < lines_.size(); ++i) {
        const KeyFileLine line = parseLine(lines_[i]);
        if (line.kind == KeyFileLine::Group) {
            // Stops at the first header after a block with content, so only the group's first
            // non-empty block is used.
            if (after >= 0) break;
            inGroup = line.name == name;
        } else if (inGroup && !content(lines_[i]).trimmed().isEmpty()) {
            after = i;
        }
    }
    if (after >= 0) {
        // The new key line takes the line end of the line it follows.
        lines_.insert(after + 1, key + '=' + mine + ';' + lineEnd(lines_[after]));
        return;
    }
    // A new group takes the last line's end, so a "\r\n" file stays consistent; an empty list gets
    // plain newlines.
    const QByteArray cr = lines_.isEmpty() ? QByteArray() : lineEnd(lines_.last());
    lines_.append('[' + name + ']' + cr);
    lines_.append(key + '=' + mine + ';' + cr);
}

void MimeAppsList::prepend(const QString& group, const QString& mimeType, const QString& id) {
    add(group, mimeType, id, true);
}

void MimeAppsList::append(const QString& group, const QString& mimeType, const QString& id) {
    add(group, mimeType, id, false);
}

void MimeAppsList::remove(const QString& id) {
    const QByteArray mine = id.toUtf8();
    std::vector<bool> gone(size_t(lines_.size()), false);
    QList<int> emptied; // the headers of groups that lost a key
    int header = -1;
    for (int i = 0; i < lines_.size(); ++i) {
        const KeyFileLine line = parseLine(lines_[i]);
        if (line.kind == KeyFileLine::Group) header = i;
        if (line.kind != KeyFileLine::Key) continue;
        const QByteArray value = content(lines_[i]).mid(line.valueAt);
        const QByteArray rest = withoutId(value, mine);
        if (rest == value) continue;
        if (rest.isEmpty()) {
            gone[size_t(i)] = true;
            // Keys that stand before any group have no header (-1): those lines can go, but no
            // header is removed for them.
            if (header >= 0 && !emptied.contains(header)) emptied.append(header);
        } else {
            lines_[i] = lines_[i].left(line.valueAt) + rest + lineEnd(lines_[i]);
        }
    }
    // A group we left with nothing but blank lines goes; a group the user left empty stays.
    for (const int h : emptied) {
        bool left = false;
        for (int i = h + 1; i < lines_.size() && parseLine(lines_[i]).kind != KeyFileLine::Group; ++i)
            if (!gone[size_t(i)] && !content(lines_[i]).trimmed().isEmpty()) left = true;
        if (!left) gone[size_t(h)] = true;
    }
    // Removes from the end, so the indices still to be removed stay valid.
    for (int i = int(lines_.size()) - 1; i >= 0; --i)
        if (gone[size_t(i)]) lines_.removeAt(i);
}

QStringList MimeAppsList::ids(const QString& group, const QString& mimeType) const {
    const int k = effectiveKey(group.toUtf8(), mimeType.toUtf8());
    if (k < 0) return {};
    const QByteArray value = content(lines_[k]).mid(parseLine(lines_[k]).valueAt);
    // An unreadable value gives no ids rather than a guess.
    if (!readableValue(value)) return {};
    QStringList ids;
    for (const QByteArray& piece : pieces(value))
        if (!piece.isEmpty()) ids.append(unescaped(piece));
    return ids;
}

QByteArray MimeAppsList::data() const {
    if (lines_.isEmpty()) return {};
    // The final newline comes back only when the input had one.
    return lines_.join('\n') + (finalNewline_ ? "\n" : "");
}

bool mimeTypeHasDefault(const QString& mimeType, const QString& ownId) {
    const QString configHome = fromNative(xdgBaseFolder(XdgBase::Config));
    const QString dataHome = fromNative(xdgBaseFolder(XdgBase::Data));
    // Lists are read in this order: the user's config list, each config search folder, then the
    // user's and the system applications folders. The first list that names another program's
    // default ends the search.
    QStringList lists{configHome + QStringLiteral("/mimeapps.list")};
    for (const QString& folder : searchFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        lists.append(folder + QStringLiteral("/mimeapps.list"));
    QStringList applications{dataHome + QStringLiteral("/applications")};
    for (const QString& folder : searchFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        applications.append(folder + QStringLiteral("/applications"));
    for (const QString& folder : applications) lists.append(folder + QStringLiteral("/mimeapps.list"));
    for (const QString& list : lists)
        if (mimeAppsNamesDefault(list, mimeType, ownId, QString::fromLatin1(kDefaultApplications))) return true;
    // mimeinfo.cache is read with the same parser, under its own group name.
    for (const QString& folder : applications)
        if (mimeAppsNamesDefault(folder + QStringLiteral("/mimeinfo.cache"), mimeType, ownId,
                                 QStringLiteral("MIME Cache")))
            return true;
    return false;
}

void refreshDesktopDatabases(const QString& dataHome, bool mimeChanged) {
    const auto run = [](const QString& tool, const QStringList& arguments) {
        const QString program = findProgramOnPath(tool);
        // A tool that is not on the path is skipped without a message.
        if (program.isEmpty()) return;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        // Waits up to two minutes; neither the result nor the exit code is checked.
        if (process.waitForStarted()) process.waitForFinished(120000);
    };
    const QString applications = dataHome + QStringLiteral("/applications");
    if (QFileInfo(applications).isDir())
        run(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), applications});
    const QString mime = dataHome + QStringLiteral("/mime");
    // The MIME database is rebuilt only when the caller reports a change and a packages folder
    // exists.
    if (mimeChanged && QFileInfo(mime + QStringLiteral("/packages")).isDir())
        run(QStringLiteral("update-mime-database"), {mime});
}

} // namespace velmor::platform
