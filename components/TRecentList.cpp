/*
 * Keeps one QAction per recent file in entries_, newest first, and mirrors that order in menu_
 * while a menu is set. Add either moves an existing entry to the top or creates a new one, after
 * trimming the list to make room. Load adds the stored names one by one through Add. Save writes
 * files() from the top down. Clicking an entry moves it to the top and then emits OnItemClick.
 */
#include "TRecentList.h"

#include "FileNameText.h"
#include "IniFile.h"
#include "ProgramPaths.h"

#include <QAction>
#include <QMenu>

namespace velmor {

const char* const TRecentList::kSection = "Recent Files";

namespace {

// The action's text is escaped for the menu, so the exact file name is kept in this property.
const char* const kFileNameProperty = "fileName";

QString fileNameOf(const QAction* action) { return action->property(kFileNameProperty).toString(); }

// "&" marks a hot key in a menu text; a file name shows every character as it is.
QString menuText(const QString& fileName) {
    QString text = fileName;
    return text.replace(u'&', QStringLiteral("&&"));
}

// A name with a CR, LF or NUL stays in the menu but is left out by Save.
bool storable(const QString& fileName) {
    return !fileName.contains(u'\r') && !fileName.contains(u'\n') && !fileName.contains(QChar(0));
}

} // namespace

TRecentList::TRecentList(QObject* owner) : QObject(owner) {}

// The actions have this object as parent; deleting them here takes them out of any menu.
TRecentList::~TRecentList() { qDeleteAll(entries_); }

QString TRecentList::effectiveIniFileName() const {
    if (!iniFileName_.isEmpty()) return iniFileName_;
    return QString::fromStdString(ProgramPaths::ofRunningProgram().programIniFile());
}

// The entries move from the old menu to the new one. menu_ is a QPointer, so a destroyed menu
// reads as null.
void TRecentList::setMenuItem(QMenu* menu) {
    if (menu_)
        for (QAction* a : entries_) menu_->removeAction(a);
    menu_ = menu;
    if (menu_)
        for (QAction* a : entries_) menu_->addAction(a);
}

QStringList TRecentList::files() const {
    QStringList out;
    for (const QAction* a : entries_) out << fileNameOf(a);
    return out;
}

void TRecentList::removeLast() {
    QAction* last = entries_.takeLast();
    if (menu_) menu_->removeAction(last);
    // Later: the entry may be the one whose click is being handled.
    last->deleteLater();
}

// The entry goes in front of the menu's first action, or is appended when the menu is empty.
void TRecentList::placeOnTop(QAction* action) {
    entries_.removeOne(action);
    entries_.prepend(action);
    if (!menu_) return;
    menu_->removeAction(action);
    const QList<QAction*> shown = menu_->actions();
    menu_->insertAction(shown.isEmpty() ? nullptr : shown.first(), action);
}

void TRecentList::Add(const QString& fileName) {
    // A full list loses its last entry first, even when fileName is already in it.
    while (entries_.size() >= max_) removeLast();
    for (QAction* a : entries_)
        if (fileNameOf(a) == fileName) {
            placeOnTop(a);
            return;
        }
    auto* action = new QAction(menuText(fileName), this);
    action->setProperty(kFileNameProperty, fileName);
    connect(action, &QAction::triggered, this, [this, action] { ItemClick(action); });
    placeOnTop(action);
}

// Empty names are skipped. Each name goes through Add, so duplicates collapse and max_ still
// holds.
void TRecentList::Load() {
    const IniFile ini(effectiveIniFileName().toStdString());
    for (const std::string& name : readRecentIniList(ini, kSection, max_))
        if (!name.empty()) Add(fileNameText(name));
}

bool TRecentList::Save() const {
    IniFile ini(effectiveIniFileName().toStdString());
    std::vector<std::string> names;
    for (const QString& f : files())
        if (storable(f)) names.push_back(fileNameBytes(f));
    return writeRecentIniList(ini, kSection, names) && ini.updateFile();
}

// The menu and the stored section are both emptied, and the result is whether the file could be
// written.
bool TRecentList::Clear() {
    while (!entries_.isEmpty()) removeLast();
    IniFile ini(effectiveIniFileName().toStdString());
    ini.eraseSection(kSection);
    return ini.updateFile();
}

// An action that is no longer in the list, such as one already removed and awaiting deleteLater,
// is ignored. The entry moves to the top before the signal is emitted.
void TRecentList::ItemClick(QAction* item) {
    if (!item || !entries_.contains(item)) return;
    const QString fileName = fileNameOf(item);
    Add(fileName);
    emit OnItemClick(this, fileName);
}

} // namespace velmor
