#include "FreedesktopWriter.h"

#include "FileOps.h"
#include "Folders.h"
#include "ProgramSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamWriter>

#include <algorithm>

namespace velmor::platform {

namespace {

QString fromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString groupHeader(const QString& group) { return u'[' + group + u']'; }

bool isGroupLine(const QString& line) { return line.startsWith(u'[') && line.trimmed().endsWith(u']'); }

QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

QString valueOf(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
}

// A value without id, keeping the rest of its text as it stood (separators included).
QString withoutId(const QString& value, const QString& id) {
    QStringList parts = value.split(u';');
    const bool trailing = value.endsWith(u';');
    if (trailing) parts.removeLast();
    if (parts.removeAll(id) == 0) return value;
    if (parts.isEmpty()) return {};
    return parts.join(u';') + (trailing ? QStringLiteral(";") : QString());
}

QStringList idsOf(const QString& value) {
    QStringList ids = value.split(u';', Qt::SkipEmptyParts);
    for (QString& id : ids) id = id.trimmed();
    return ids;
}

bool mimeAppsNamesDefault(const QString& file, const QString& mimeType, const QString& ownId, const QString& group) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    const MimeAppsList list(QString::fromUtf8(f.readAll()));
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
    if (plain) return QString(argument).replace(u'%', QStringLiteral("%%"));
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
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
    for (const auto& [key, value] : keys) text += key + u'=' + value + u'\n';
    return text;
}

bool writeTextFile(const QString& path, const QString& text) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return writeFileAtomic(QFile::encodeName(path).toStdString(), text.toUtf8().toStdString());
}

bool writeDesktopEntry(const QString& path, const DesktopEntry& entry, bool executable) {
    if (!writeTextFile(path, entry.text())) return false;
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions run = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return QFile::setPermissions(path, executable ? readable | run : readable);
}

bool isOwnDesktopEntry(const QString& path) {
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

MimeAppsList::MimeAppsList(const QString& text) {
    lines_ = text.split(u'\n');
    if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
}

int MimeAppsList::findGroup(const QString& group) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].trimmed() == groupHeader(group)) return i;
    return -1;
}

int MimeAppsList::findKey(int groupLine, const QString& key) const {
    for (int i = groupLine + 1; i < lines_.size() && !isGroupLine(lines_[i]); ++i)
        if (!lines_[i].startsWith(u'#') && keyOf(lines_[i]) == key) return i;
    return -1;
}

int MimeAppsList::ensureKey(const QString& group, const QString& key) {
    int g = findGroup(group);
    if (g < 0) {
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
        lines_.append(groupHeader(group));
        g = int(lines_.size()) - 1;
    }
    if (const int k = findKey(g, key); k >= 0) return k;
    // After the group's last key, before the blank lines that part it from the next group.
    int at = g + 1;
    for (int i = g + 1; i < lines_.size() && !isGroupLine(lines_[i]); ++i)
        if (!lines_[i].trimmed().isEmpty()) at = i + 1;
    lines_.insert(at, key + u'=');
    return at;
}

void MimeAppsList::prepend(const QString& group, const QString& mimeType, const QString& id) {
    const int k = ensureKey(group, mimeType);
    const QString value = valueOf(lines_[k]);
    if (idsOf(value).contains(id)) return;
    lines_[k] = mimeType + u'=' + id + u';' + value;
}

void MimeAppsList::append(const QString& group, const QString& mimeType, const QString& id) {
    const int k = ensureKey(group, mimeType);
    const QString value = valueOf(lines_[k]);
    if (idsOf(value).contains(id)) return;
    QString next;
    if (value.isEmpty())
        next = id + u';';
    else if (value.endsWith(u';'))
        next = value + id + u';';
    else
        next = value + u';' + id;
    lines_[k] = mimeType + u'=' + next;
}

void MimeAppsList::remove(const QString& id) {
    for (int i = 0; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        if (isGroupLine(line) || line.startsWith(u'#') || keyOf(line).isEmpty()) continue;
        const QString value = valueOf(line);
        const QString rest = withoutId(value, id);
        if (rest == value) continue;
        if (rest.isEmpty())
            lines_.removeAt(i--);
        else
            lines_[i] = keyOf(line) + u'=' + rest;
    }
    // Groups left without keys go, with the blank line before them.
    for (int i = 0; i < lines_.size(); ++i) {
        if (!isGroupLine(lines_[i])) continue;
        int end = i + 1;
        bool keys = false;
        for (; end < lines_.size() && !isGroupLine(lines_[end]); ++end)
            if (!lines_[end].trimmed().isEmpty()) keys = true;
        if (keys) continue;
        int from = i;
        if (from > 0 && lines_[from - 1].trimmed().isEmpty()) --from;
        lines_.erase(lines_.begin() + from, lines_.begin() + end);
        i = from - 1;
    }
}

QStringList MimeAppsList::ids(const QString& group, const QString& mimeType) const {
    const int g = findGroup(group);
    if (g < 0) return {};
    const int k = findKey(g, mimeType);
    return k < 0 ? QStringList() : idsOf(valueOf(lines_[k]));
}

QString MimeAppsList::text() const { return lines_.isEmpty() ? QString() : lines_.join(u'\n') + u'\n'; }

bool mimeTypeHasDefault(const QString& mimeType, const QString& ownId) {
    const QString configHome = fromNative(xdgBaseFolder(XdgBase::Config));
    const QString dataHome = fromNative(xdgBaseFolder(XdgBase::Data));
    QStringList lists{configHome + QStringLiteral("/mimeapps.list")};
    for (const QString& folder : searchFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        lists.append(folder + QStringLiteral("/mimeapps.list"));
    QStringList applications{dataHome + QStringLiteral("/applications")};
    for (const QString& folder : searchFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        applications.append(folder + QStringLiteral("/applications"));
    for (const QString& folder : applications) lists.append(folder + QStringLiteral("/mimeapps.list"));
    for (const QString& list : lists)
        if (mimeAppsNamesDefault(list, mimeType, ownId, QString::fromLatin1(kDefaultApplications))) return true;
    for (const QString& folder : applications)
        if (mimeAppsNamesDefault(folder + QStringLiteral("/mimeinfo.cache"), mimeType, ownId,
                                 QStringLiteral("MIME Cache")))
            return true;
    return false;
}

void refreshDesktopDatabases(const QString& dataHome, bool mimeChanged) {
    const auto run = [](const QString& tool, const QStringList& arguments) {
        const QString program = findProgramOnPath(tool);
        if (program.isEmpty()) return;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (process.waitForStarted()) process.waitForFinished(120000);
    };
    const QString applications = dataHome + QStringLiteral("/applications");
    if (QFileInfo(applications).isDir())
        run(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), applications});
    const QString mime = dataHome + QStringLiteral("/mime");
    if (mimeChanged && QFileInfo(mime + QStringLiteral("/packages")).isDir())
        run(QStringLiteral("update-mime-database"), {mime});
}

} // namespace velmor::platform
