/*
 * Puts the program into a freedesktop user session and takes it out again: the application desktop
 * entry, a menu group with page, uninstall and home-page items, a desktop shortcut, file-type
 * associations in mimeapps.list, the program's own MIME package and a link in ~/.local/bin. Every
 * entry written carries the X-Velmor-Installed mark, and most removals and overwrites go through
 * isOwnDesktopEntry, so files the user made stay. mimeTypes_ is seeded from the existing
 * application entry and grows in associateTypes, and writeProgramEntry writes it into MimeType=,
 * so rewriting the entry keeps earlier associations. removeAll undoes all of it, including groups
 * from older releases, and clears mimeTypes_.
 */
#include "DesktopIntegration.h"

#include "Folders.h"
#include "FreedesktopWriter.h"
#include "InstallStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace velmor {

namespace {

using platform::desktopExecArgument;
using platform::desktopStringValue;

// File-name stem of the current menu and directory files.
constexpr const char* kMenuSlug = "velmor-2.0.0.5";
// Key set to true in every entry written here.
constexpr const char* kOwnMark = "X-Velmor-Installed";

// The groups of older releases, by the names they were made under.
const char* const kOldGroups[] = {"Velmor 1",           "Velmor 1.1",  "Velmor 1.2",     "Velmor 1.21",
                                  "Velmor 1.3",         "Velmor 1.4",  "Velmor 1.5",     "Velmor 1.55",
                                  "Velmor 1.60",        "Velmor 1.70", "Velmor 1.80",    "Velmor 1.90 Beta 1",
                                  "Velmor 1.90 Beta 2", "Velmor 1.90", "Velmor 2.0.0.2", "Velmor 2.0.0.3"};

// One menu item that opens a document placed beside the program.
struct PageItem {
    const char* file;  // desktop file
    const char* page;  // beside the program
    const char* title; // after the product title
};
const PageItem kPages[] = {{"velmor-readme.desktop", "readme.html", "读我信息"},
                           {"velmor-help.desktop", "Help/0.html", "帮助"},
                           {"velmor-license.desktop", "license.html", "使用协议"},
                           {"velmor-tutorial.desktop", "tutorial.pdf", "使用教程"},
                           {"velmor-faq.desktop", "faq.html", "常见问题解答"}};
constexpr const char* kUninstallItem = "velmor-uninstall.desktop";
constexpr const char* kHomePageItem = "velmor-homepage.desktop";

const std::vector<platform::OwnMimeType>& ownTypes() {
    static const std::vector<platform::OwnMimeType> types{
        {"application/x-velmor-cuelist", "*.vmk", "Velmor cue list", "Velmor 的音频段落标记文件", "audio-x-generic"},
        {"application/x-velmor-workspace", "*.vwk", "Velmor workspace", "Velmor 的工作区文件", "audio-x-generic"},
        {"application/x-velmor-schedule", "*.vrs", "Velmor recording schedule", "Velmor 的定时录音设置文件",
         "audio-x-generic"}};
    return types;
}

// Lower-cases the name and turns spaces into dashes, so "Velmor 1.90 Beta 1" becomes
// "velmor-1.90-beta-1".
QString slugOf(const QString& groupName) { return groupName.toLower().replace(u' ', u'-'); }

// Name and Name[zh_CN] both get the same text.
platform::DesktopEntry entry(const QString& name, const QString& exec, const QString& icon) {
    platform::DesktopEntry e;
    e.set("Type", "Application");
    e.set("Name", desktopStringValue(name));
    e.set("Name[zh_CN]", desktopStringValue(name));
    e.set("Exec", desktopStringValue(exec));
    e.set("Icon", icon);
    e.set("Terminal", "false");
    return e;
}

// Decodes a path through Qt's local file-name encoding.
QString fromNative(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QStringList mimeTypesFromEntry(const QString& path) {
    // Entries without the own mark give no types, so a foreign entry under the same name seeds
    // nothing.
    if (!platform::isOwnDesktopEntry(path)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Only the first MimeType= line counts; nine characters are skipped, so
        // "MimeType=audio/flac;audio/ogg;" gives audio/flac and audio/ogg, with the empty piece
        // after the last semicolon dropped.
        if (line.startsWith(QLatin1String("MimeType="))) return line.mid(9).split(u';', Qt::SkipEmptyParts);
    }
    return {};
}

// The short-circuit means a foreign or missing file is never removed.
bool removeOwnEntry(const QString& path) { return platform::isOwnDesktopEntry(path) && QFile::remove(path); }

QString pathLink() { return fromNative(platform::userHome()) + "/.local/bin/velmor"; }

} // namespace

DesktopPlaces DesktopPlaces::current() {
    DesktopPlaces p;
    p.home = fromNative(platform::userHome());
    p.configHome = fromNative(platform::xdgBaseFolder(platform::XdgBase::Config));
    p.dataHome = fromNative(platform::xdgBaseFolder(platform::XdgBase::Data));
    return p;
}

QStringList mimeTypesOf(const QString& typeName) {
    // Case-insensitive, so "flac" and "FLAC" match; an unknown name gives an empty list, which
    // associateTypes counts as a failure.
    const QString t = typeName.toUpper();
    if (t == "WAV") return {"audio/x-wav"};
    if (t == "MP3") return {"audio/mpeg"};
    if (t == "OGG") return {"audio/ogg", "audio/x-vorbis+ogg"};
    if (t == "MPC") return {"audio/x-musepack"};
    if (t == "SPX") return {"audio/x-speex", "audio/x-speex+ogg"};
    if (t == "FLAC") return {"audio/flac"};
    if (t == "WMA") return {"audio/x-ms-wma"};
    if (t == "VMK") return {"application/x-velmor-cuelist"};
    if (t == "VWK") return {"application/x-velmor-workspace"};
    if (t == "VRS") return {"application/x-velmor-schedule"};
    return {};
}

bool CreateShortcut(const QString& Target, const QString& Arguments, const QString& WorkingDir, int FolderKind,
                    const QString& Description, const QString& LinkName, const TShellFolderInfo& folders) {
    QString folder;
    switch (FolderKind) {
    case 1:
        folder = folders.Desktop;
        break;
    case 2:
        folder = folders.Favorites;
        break;
    case 3:
        folder = folders.Fonts;
        break;
    case 4:
        folder = folders.NetHood;
        break;
    case 5:
        folder = folders.Personal;
        break;
    case 6:
        folder = folders.Programs;
        break;
    case 7:
        folder = folders.Recent;
        break;
    case 8:
        folder = folders.SendTo;
        break;
    case 9:
        folder = folders.StartMenu;
        break;
    case 10:
        folder = folders.Startup;
        break;
    case 11:
        folder = folders.Templates;
        break;
    case 12:
        folder = folders.QuickLaunch;
        break;
    default:
        break;
    }
    // Kinds 1 to 12 need their folder to be known, otherwise the call fails; any other kind uses
    // the link name as the path itself.
    const bool inFolder = FolderKind >= 1 && FolderKind <= 12;
    if (inFolder && folder.isEmpty()) return false;
    QString name = LinkName;
    // "Velmor.lnk" becomes "Velmor.desktop", and a name already ending in .desktop keeps it.
    if (name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive)) name.chop(4);
    if (!name.endsWith(QLatin1String(".desktop"))) name += QLatin1String(".desktop");
    const QString path = inFolder ? folder + u'/' + name : name;
    // Never over something that is not ours.
    if (QFileInfo(path).isSymLink() || (QFileInfo::exists(path) && !platform::isOwnDesktopEntry(path))) return false;
    QString exec = desktopExecArgument(Target);
    if (!Arguments.isEmpty()) exec += u' ' + Arguments;
    // The entry's Name is the file name without its extension.
    platform::DesktopEntry e = entry(QFileInfo(name).completeBaseName(), exec, "audio-x-generic");
    // A description equal to that name adds no Comment line.
    if (!Description.isEmpty() && Description != QFileInfo(name).completeBaseName())
        e.set("Comment", desktopStringValue(Description));
    if (!WorkingDir.isEmpty()) e.set("Path", desktopStringValue(WorkingDir));
    e.set(kOwnMark, "true");
    return platform::writeDesktopEntry(path, e, true);
}

DesktopIntegration::DesktopIntegration(DesktopPlaces places, QString exe) : places_(std::move(places)), exe_(exe) {
    // Reads the types the installed entry already declares, so the next writeProgramEntry keeps
    // them.
    mimeTypes_ = mimeTypesFromEntry(entryPath(kDesktopId));
}

QString DesktopIntegration::folder() const { return QFileInfo(exe_).absolutePath(); }

bool DesktopIntegration::programNameReadable() const { return !exe_.isEmpty() && QFileInfo::exists(exe_); }

QString DesktopIntegration::entryPath(const QString& fileName) const {
    return places_.applications() + u'/' + fileName;
}

bool DesktopIntegration::writeProgramEntry() {
    // %F lets the desktop pass any number of files to the program.
    platform::DesktopEntry e = entry(kProductLongTitle, desktopExecArgument(exe_) + " %F", "audio-x-generic");
    e.set("Comment", desktopStringValue("Audio recorder and waveform editor"));
    e.set("Comment[zh_CN]", desktopStringValue("录音和音频编辑"));
    e.set("Path", desktopStringValue(folder()));
    e.set("Categories", "AudioVideo;Audio;AudioVideoEditing;");
    // The list ends with a semicolon after the last type.
    if (!mimeTypes_.isEmpty()) e.set("MimeType", mimeTypes_.join(u';') + u';');
    e.set(kOwnMark, "true");
    return platform::writeDesktopEntry(entryPath(kDesktopId), e);
}

bool DesktopIntegration::createProgramGroup() {
    const QString menus = places_.configHome + "/menus/applications-merged/";
    const QString directories = places_.dataHome + "/desktop-directories/";
    // Groups of older releases are removed first: their menu files whatever made them, their
    // directory files only when marked as own.
    for (const char* old : kOldGroups) {
        const QString slug = slugOf(old);
        QFile::remove(menus + slug + ".menu");
        removeOwnEntry(directories + slug + ".directory");
    }
    platform::DesktopEntry directory;
    directory.set("Type", "Directory");
    directory.set("Name", desktopStringValue(kProductTitle));
    directory.set("Name[zh_CN]", desktopStringValue(kProductTitle));
    directory.set("Icon", "audio-x-generic");
    directory.set(kOwnMark, "true");
    // Any failed write returns at once, leaving what was written before it in place.
    if (!platform::writeDesktopEntry(directories + kMenuSlug + ".directory", directory)) return false;
    if (!writeProgramEntry()) return false;
    QStringList items{kDesktopId};
    for (const PageItem& page : kPages) {
        // A page the delivery does not hold gets no item; one an earlier setup made goes.
        if (!QFileInfo(folder() + u'/' + page.page).isFile()) {
            removeOwnEntry(entryPath(page.file));
            continue;
        }
        const QString exec = "xdg-open " + desktopExecArgument(folder() + u'/' + page.page);
        platform::DesktopEntry e = entry(QString(kProductTitle) + u' ' + page.title, exec, "text-html");
        e.set(kOwnMark, "true");
        if (!platform::writeDesktopEntry(entryPath(page.file), e)) return false;
        items.append(page.file);
    }
    platform::DesktopEntry uninstall =
        entry(QString("卸载 ") + kProductTitle, desktopExecArgument(exe_) + " /Uninstall", "edit-delete");
    uninstall.set(kOwnMark, "true");
    if (!platform::writeDesktopEntry(entryPath(kUninstallItem), uninstall)) return false;
    // The home-page item is listed in the menu here, but its entry comes only from
    // createHomePageItem.
    items << kUninstallItem << kHomePageItem;
    return platform::writeOwnFile(
        menus + kMenuSlug + ".menu",
        platform::menuMergeText(kProductTitle, QString(kMenuSlug) + ".directory", items).toUtf8());
}

bool DesktopIntegration::createDesktopShortcut() {
    return CreateShortcut(exe_, {}, folder(), 1, kProductLongTitle, QString(kProductLongTitle) + ".lnk",
                          places_.folders);
}

bool DesktopIntegration::createHomePageItem(const QString& address) {
    platform::DesktopEntry e =
        entry(QString(kProductTitle) + " 主页", "xdg-open " + desktopExecArgument(address), "web-browser");
    e.set(kOwnMark, "true");
    return platform::writeDesktopEntry(entryPath(kHomePageItem), e);
}

bool DesktopIntegration::associateTypes(const QStringList& typeNames, bool direct) {
    QFile file(places_.mimeAppsList());
    QByteArray before;
    // A missing list starts empty; an existing one that cannot be read fails before anything is
    // written.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) return false;
        before = file.readAll();
        file.close();
    }
    platform::MimeAppsList list(before);
    bool ok = true, ownTypes = false;
    for (const QString& name : typeNames) {
        const QStringList types = mimeTypesOf(name);
        // An unknown name stops the loop, but the types handled so far are still written below and
        // the call returns false.
        if (types.isEmpty()) {
            ok = false;
            break;
        }
        for (const QString& type : types) {
            const bool own = type.startsWith(QLatin1String("application/x-velmor-"));
            ownTypes = ownTypes || own;
            // A type nobody handles yet goes direct, as the note under the lists says.
            if (direct || own || !platform::mimeTypeHasDefault(type, kDesktopId)) {
                list.prepend(platform::kDefaultApplications, type, kDesktopId);
                list.prepend(platform::kAddedAssociations, type, kDesktopId);
            } else {
                list.append(platform::kAddedAssociations, type, kDesktopId);
            }
            // Each new type is kept so the program entry rewritten below declares it.
            if (!mimeTypes_.contains(type)) mimeTypes_.append(type);
        }
    }
    if (ownTypes && !writeOwnTypes()) ok = false;
    if (!writeProgramEntry()) ok = false;
    // The list is written only when it changed.
    if (list.data() != before && !platform::writeUserFile(places_.mimeAppsList(), list.data())) ok = false;
    platform::refreshDesktopDatabases(places_.dataHome, ownTypes);
    return ok;
}

bool DesktopIntegration::writeOwnTypes() {
    return platform::writeOwnFile(places_.dataHome + "/mime/packages/velmor.xml",
                                  platform::mimePackageText(ownTypes()).toUtf8());
}

bool DesktopIntegration::registerAppPaths() {
    const QString link = pathLink();
    const QFileInfo info(link);
    // The link counts as ours when it points at this program or at the one recorded in the install
    // store.
    const bool ours = info.isSymLink() && (info.symLinkTarget() == exe_ || info.symLinkTarget() == storedProgramFile());
    if (ours) QFile::remove(link);
    // Something else of that name stays: the user's own program or link.
    if ((!info.exists() && !info.isSymLink()) || ours) {
        if (!QDir().mkpath(QFileInfo(link).absolutePath()) || !QFile::link(exe_, link)) return false;
    }
    return writeAppPaths(exe_, folder()) && writeUninstallEntry(exe_);
}

void DesktopIntegration::removeAll() {
    const QString menus = places_.configHome + "/menus/applications-merged/";
    const QString directories = places_.dataHome + "/desktop-directories/";
    QFile::remove(menus + kMenuSlug + ".menu");
    removeOwnEntry(directories + kMenuSlug + ".directory");
    for (const char* old : kOldGroups) {
        QFile::remove(menus + slugOf(old) + ".menu");
        removeOwnEntry(directories + slugOf(old) + ".directory");
    }
    for (const PageItem& page : kPages) removeOwnEntry(entryPath(page.file));
    removeOwnEntry(entryPath(kUninstallItem));
    removeOwnEntry(entryPath(kHomePageItem));
    removeOwnEntry(entryPath(kDesktopId));
    if (!places_.folders.Desktop.isEmpty())
        removeOwnEntry(places_.folders.Desktop + u'/' + kProductLongTitle + ".desktop");

    // A list that cannot be opened is skipped; otherwise every association naming the program is
    // removed, and the file is written only when that changed it.
    QFile file(places_.mimeAppsList());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray before = file.readAll();
        file.close();
        platform::MimeAppsList list(before);
        list.remove(kDesktopId);
        if (list.data() != before) platform::writeUserFile(places_.mimeAppsList(), list.data());
    }
    // Whether the MIME package existed tells the database refresh whether MIME data needs
    // rebuilding.
    const bool hadTypes = QFile::remove(places_.dataHome + "/mime/packages/velmor.xml");

    const QFileInfo link(pathLink());
    // The ~/.local/bin link goes only when it points at this program or the stored one.
    if (link.isSymLink() && (link.symLinkTarget() == exe_ || link.symLinkTarget() == storedProgramFile()))
        QFile::remove(pathLink());
    removeInstallStore();
    platform::refreshDesktopDatabases(places_.dataHome, hadTypes);
    mimeTypes_.clear();
}

} // namespace velmor
