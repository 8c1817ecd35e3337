/*
 * Shows a workspace as a tree in a side page and runs the workspace commands on it. The page owns
 * a TProjectManager, which holds the groups and their file lists, and reaches the window's
 * actions, prompts and open documents through SidePageHost. Every command follows the same
 * pattern: check the selection, change the manager, then call RefreshWorkspaceTree. That call
 * rebuilds the whole tree from the manager's Groups and GroupFiles tables and updates the unsaved
 * mark. ConnectCommands must run once the host's actions exist; it leaves the page closed until
 * New or Open enables it.
 */
#include "TabSheetProject.h"

#include "EngineCaptions.h"
#include "PlugInFilter.h"
#include "Prompts.h"
#include "SidePageHost.h"
#include "TProjectManager.h"
#include "TWaveObjectManager.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmor {

namespace {

// The file filter offered by the open and save dialogs for workspaces; it matches only *.vwk.
const QString kWorkspaceFilter = QStringLiteral("Velmor 工程文件 (*.vwk)");
// The group path separator as a QString, so that Qt can split and join group paths with it.
const QString kSeparator = QString::fromLatin1(TProjectManager::kSeparator);
// Every workspace command; New and Open stay on while no workspace is open.
const char* const kProjectCommands[] = {
    "MItemProjectSave",          "MItemProjectSaveAs",       "MItemProjectClose",      "MItemProjectAdd",
    "MItemProjectAddCurrent",    "MItemProjectAddAll",       "MItemProjectAddFolder",  "MItemProjectAddGroup",
    "MItemProjectRemoveItem",    "MItemProjectOpenSelected", "PPMItemProjectAdd",      "PPMItemProjectAddCurrent",
    "PPMItemProjectAddAll",      "PPMItemProjectAddFolder",  "PPMItemProjectAddGroup", "PPMItemProjectRemoveItem",
    "PPMItemProjectOpenSelected"};

// Converts with QString::fromStdString, which reads the bytes as UTF-8; the toStdString calls
// elsewhere turn it back into UTF-8.
QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TabSheetProject::TabSheetProject(SidePageHost& host, QWidget* parent)
    : QWidget(parent), host_(host), manager_(std::make_unique<TProjectManager>()) {
    // Object names let tests and style sheets find the widgets.
    setObjectName("TabSheetProject");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    ToolBarProject = new QToolBar(this);
    ToolBarProject->setObjectName("ToolBarProject");
    ToolBarProject->setIconSize(QSize(16, 16));
    lay->addWidget(ToolBarProject);
    auto* nameRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("名称："), this);
    caption->setObjectName("LabelProjectName");
    EditProjectName = new QLineEdit(this);
    EditProjectName->setObjectName("EditProjectName");
    LabelProjectSaved = new QLabel(this);
    LabelProjectSaved->setObjectName("LabelProjectSaved");
    LabelProjectSaved->setMinimumWidth(10);
    nameRow->addWidget(caption);
    nameRow->addWidget(EditProjectName, 1);
    nameRow->addWidget(LabelProjectSaved);
    lay->addLayout(nameRow);
    TreeViewProject = new QTreeWidget(this);
    TreeViewProject->setObjectName("TreeViewProject");
    TreeViewProject->setHeaderHidden(true);
    TreeViewProject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The pop-up menu is shown by hand in the handler below, not by Qt.
    TreeViewProject->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(TreeViewProject, 1);
    PopupMenuProject = new QMenu(this);
    PopupMenuProject->setObjectName("PopupMenuProject");
    // A double-click goes through the same handler as the Open-selected command, so it ignores
    // group nodes.
    connect(TreeViewProject, &QTreeWidget::itemDoubleClicked, this, [this] { MItemProjectOpenSelectedClick(); });
    connect(TreeViewProject, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Selects the node under the cursor before the menu appears, because the menu's commands
        // act on the current item; a click on empty space keeps the earlier selection.
        if (QTreeWidgetItem* item = TreeViewProject->itemAt(at)) TreeViewProject->setCurrentItem(item);
        PopupMenuProject->popup(TreeViewProject->viewport()->mapToGlobal(at));
    });
}

TabSheetProject::~TabSheetProject() = default;

void TabSheetProject::ConnectCommands() {
    // Save and Save As return bool, so they do not fit this table's void member-pointer type and
    // are connected one by one below; the PP names are the pop-up's copies of the menu commands.
    const std::pair<const char*, void (TabSheetProject::*)()> handlers[] = {
        {"MItemProjectNew", &TabSheetProject::MItemProjectNewClick},
        {"MItemProjectOpen", &TabSheetProject::MItemProjectOpenClick},
        {"PPMItemProjectOpen", &TabSheetProject::MItemProjectOpenClick},
        {"MItemProjectClose", &TabSheetProject::MItemProjectCloseClick},
        {"MItemProjectAdd", &TabSheetProject::MItemProjectAddClick},
        {"PPMItemProjectAdd", &TabSheetProject::MItemProjectAddClick},
        {"MItemProjectAddCurrent", &TabSheetProject::MItemProjectAddCurrentClick},
        {"PPMItemProjectAddCurrent", &TabSheetProject::MItemProjectAddCurrentClick},
        {"MItemProjectAddAll", &TabSheetProject::MItemProjectAddAllClick},
        {"PPMItemProjectAddAll", &TabSheetProject::MItemProjectAddAllClick},
        {"MItemProjectAddFolder", &TabSheetProject::MItemProjectAddFolderClick},
        {"PPMItemProjectAddFolder", &TabSheetProject::MItemProjectAddFolderClick},
        {"MItemProjectAddGroup", &TabSheetProject::MItemProjectAddGroupClick},
        {"PPMItemProjectAddGroup", &TabSheetProject::MItemProjectAddGroupClick},
        {"MItemProjectRemoveItem", &TabSheetProject::MItemProjectRemoveItemClick},
        {"PPMItemProjectRemoveItem", &TabSheetProject::MItemProjectRemoveItemClick},
        {"MItemProjectOpenSelected", &TabSheetProject::MItemProjectOpenSelectedClick}};
    for (const auto& [name, handler] : handlers)
        connect(host_.Command(name), &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    connect(host_.Command("MItemProjectSave"), &QAction::triggered, this, [this] { MItemProjectSaveClick(); });
    connect(host_.Command("MItemProjectSaveAs"), &QAction::triggered, this, [this] { MItemProjectSaveAsClick(); });
    // Starts with an empty manager and tree and only New and Open enabled.
    manager_->Clear();
    RefreshWorkspaceTree();
    enablePage(false);
}

void TabSheetProject::enablePage(bool open) {
    // New and Open are not in this list; the second loop turns them on whether a workspace is open
    // or not. Actions the host does not provide (nullptr) are skipped.
    for (const char* name : kProjectCommands)
        if (QAction* action = host_.Command(name)) action->setEnabled(open);
    for (const char* name : {"MItemProjectNew", "MItemProjectOpen", "PPMItemProjectOpen"})
        if (QAction* action = host_.Command(name)) action->setEnabled(true);
    TreeViewProject->setEnabled(open);
    EditProjectName->setEnabled(open);
}

void TabSheetProject::reportFailure() {
    // Shows the manager's own message for the failed load or save under the error caption.
    host_.GetPrompts().message(QString::fromUtf8(kErrorCaption), qs(manager_->LastError()), PromptIcon::Error);
}

// ---- the tree

// Group nodes are found by their parent and text in a table, not among the siblings: a workspace may hold tens of
// thousands of groups under one node. New top-level nodes go to topLevel, the tree takes them when it is built.
QTreeWidgetItem* TabSheetProject::groupNode(const QString& path, GroupNodes& known, QList<QTreeWidgetItem*>& topLevel) {
    QTreeWidgetItem* parent = nullptr;
    // Example: with the separator written |, the path /|g3|s4 gives the parts /, g3 and s4. The
    // first part is looked up under a null parent and each later part under the node found before
    // it. Groups whose parents are not listed yet still get their parent nodes created here, so
    // the order of the groups table does not matter.
    for (const QString& part : path.split(kSeparator)) {
        // A reference into the hash, so a miss inserts an empty slot that is filled in place.
        QTreeWidgetItem*& found = known[qMakePair(parent, part)];
        if (!found) {
            found = new QTreeWidgetItem(QStringList{part});
            // The kind is stored in the data role. Commands test it to tell groups from entries,
            // because both may show any text.
            found->setData(0, Qt::UserRole, kGroupNode);
            found->setIcon(0, QIcon::fromTheme("folder"));
            if (parent)
                parent->addChild(found);
            else
                topLevel.append(found);
        }
        parent = found;
    }
    return parent;
}

// The selection survives the rebuild: the node with the same texts from the top, or the nearest that is left.
void TabSheetProject::RefreshWorkspaceTree() {
    QStringList trail;
    // Records the texts from the top node down to the selected one. This must happen before clear,
    // which deletes the items.
    for (QTreeWidgetItem* n = TreeViewProject->currentItem(); n; n = n->parent()) trail.prepend(n->text(0));
    TreeViewProject->clear();
    const QIcon folderIcon = QIcon::fromTheme("folder-open"), fileIcon = QIcon::fromTheme("audio-x-generic");
    auto entry = [&](const std::string& path) {
        auto* node = new QTreeWidgetItem(QStringList{qs(path)});
        node->setData(0, Qt::UserRole, kEntryNode);
        node->setToolTip(0, qs(path));
        // A trailing '/' marks a folder entry, as added by the Add-folder command.
        node->setIcon(0, path.ends_with('/') ? folderIcon : fileIcon);
        return node;
    };
    // Built apart from the tree and handed over whole, so that the view does not follow every insertion.
    QList<QTreeWidgetItem*> topLevel;
    GroupNodes known;
    // Creating the root first makes it topLevelItem(0). selectedGroup depends on this when nothing
    // is selected.
    groupNode(QString::fromLatin1(TProjectManager::kRoot), known, topLevel);
    const auto& groups = manager_->Groups();
    const auto& files = manager_->GroupFiles();
    // Entries of group 0 (the root) become top-level nodes after the root node, not children of
    // it.
    for (const std::string& path : files[0]) topLevel.append(entry(path));
    for (size_t i = 1; i < groups.size(); ++i) {
        QTreeWidgetItem* node = groupNode(qs(groups[i]), known, topLevel);
        for (const std::string& path : files[i]) node->addChild(entry(path));
    }
    TreeViewProject->addTopLevelItems(topLevel);
    TreeViewProject->expandAll();
    QTreeWidgetItem* selected = nullptr;
    // Walks the saved trail down the new tree, matching the first child with each text. It stops
    // at the first text that is gone, which leaves the deepest ancestor that still exists
    // selected. If even the top text is gone, nothing is selected.
    for (const QString& text : trail) {
        QTreeWidgetItem* found = nullptr;
        const int count = selected ? selected->childCount() : TreeViewProject->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* n = selected ? selected->child(i) : TreeViewProject->topLevelItem(i);
            if (n->text(0) == text) found = n;
        }
        if (!found) break;
        selected = found;
    }
    if (selected) TreeViewProject->setCurrentItem(selected);
    // A "*" beside the name while the manager reports unsaved changes.
    LabelProjectSaved->setText(manager_->Saved() ? QString() : QStringLiteral("*"));
}

QString TabSheetProject::SelectedGroupPath() const {
    QTreeWidgetItem* node = TreeViewProject->currentItem();
    // With no selection the result is the root path plus the separator, matching the root that
    // selectedGroup falls back to.
    if (!node) return QString::fromLatin1(TProjectManager::kRoot) + kSeparator;
    // For an entry, the path is that of the group holding it.
    if (node->data(0, Qt::UserRole).toInt() == kEntryNode) node = node->parent();
    QString path;
    // Prepends each ancestor's text plus a separator, so the result always ends in the separator.
    // Example: g3 under g2 under the root gives /|g2|g3|, and the Add-group command appends the
    // new name to this.
    for (; node; node = node->parent()) path = node->text(0) + kSeparator + path;
    return path;
}

QTreeWidgetItem* TabSheetProject::selectedGroup() const {
    QTreeWidgetItem* node = TreeViewProject->currentItem();
    if (!node) return TreeViewProject->topLevelItem(0);
    return node->data(0, Qt::UserRole).toInt() == kGroupNode ? node : nullptr;
}

// ---- commands

bool TabSheetProject::askSave(bool saveAs) {
    // Returns true at once when there is nothing to save. Any answer other than Yes also lets the
    // command go on unsaved. After Yes, the result of the save decides.
    if (manager_->Saved()) return true;
    if (host_.GetPrompts().question(QString::fromUtf8(kRemindCaption),
                                    QStringLiteral("工程文件还没有保存，是否保存？")) != PromptAnswer::Yes)
        return true;
    // With saveAs true (New, Open, LoadWorkspace), Yes always opens the Save As dialog. With false
    // (Close, QueryClose), Save is used, which itself falls back to Save As for an untitled
    // workspace.
    return saveAs ? MItemProjectSaveAsClick() : MItemProjectSaveClick();
}

bool TabSheetProject::QueryClose() { return askSave(false); }

void TabSheetProject::MItemProjectNewClick() {
    if (!askSave(true)) return;
    manager_->New();
    EditProjectName->clear();
    RefreshWorkspaceTree();
    enablePage(true);
}

// askSave runs first; a cancelled or failed save means nothing is loaded.
bool TabSheetProject::LoadWorkspace(const QString& fileName) { return askSave(true) && loadWorkspace(fileName); }

bool TabSheetProject::loadWorkspace(const QString& fileName) {
    // On failure the name field, tree and enabled state are left as they were.
    if (!manager_->LoadFromFile(fileName.toStdString())) {
        reportFailure();
        return false;
    }
    EditProjectName->setText(qs(manager_->ProjectName));
    RefreshWorkspaceTree();
    enablePage(true);
    return true;
}

void TabSheetProject::MItemProjectOpenClick() {
    if (!askSave(true)) return;
    FileDialogRequest request;
    request.filters = {kWorkspaceFilter};
    const QStringList chosen = host_.GetPrompts().openFiles(request);
    // Only the first chosen file is loaded.
    if (!chosen.isEmpty()) loadWorkspace(chosen.first());
}

bool TabSheetProject::MItemProjectSaveClick() {
    // An untitled workspace or one with no file name goes to Save As, so it gets a file name
    // first.
    if (manager_->Untitled() || manager_->FileName().empty()) return MItemProjectSaveAsClick();
    // The name field is copied into the manager just before saving; it is not kept in sync while
    // the user types.
    manager_->ProjectName = EditProjectName->text().toStdString();
    const bool saved = manager_->SaveToFile();
    if (!saved) reportFailure();
    // Refreshed even on failure, so the "*" shows the manager's saved state either way.
    RefreshWorkspaceTree();
    return saved;
}

bool TabSheetProject::MItemProjectSaveAsClick() {
    manager_->ProjectName = EditProjectName->text().toStdString();
    FileDialogRequest request;
    request.filters = {kWorkspaceFilter};
    // The dialog starts from the current file name.
    request.fileName = qs(manager_->FileName());
    QString chosen = host_.GetPrompts().saveFile(request);
    bool saved = false;
    if (!chosen.isEmpty()) {
        // Only a name with no suffix gets .vwk: take becomes take.vwk, but take.bak stays as
        // typed.
        if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".vwk");
        saved = manager_->SaveToFile(chosen.toStdString());
        if (!saved) reportFailure();
    }
    // A cancelled dialog saves nothing and returns false. Callers of askSave then stop their
    // command.
    RefreshWorkspaceTree();
    return saved;
}

void TabSheetProject::MItemProjectCloseClick() {
    if (!askSave(false)) return;
    EditProjectName->clear();
    manager_->Clear();
    RefreshWorkspaceTree();
    enablePage(false);
}

void TabSheetProject::addToSelectedGroup(const QString& entry) {
    // An empty entry, such as a cancelled choice, adds nothing.
    if (!entry.isEmpty()) manager_->AddFile(SelectedGroupPath().toStdString(), entry.toStdString());
}

void TabSheetProject::MItemProjectAddClick() {
    // Does nothing while an entry node is selected. The same guard opens each add command.
    if (!selectedGroup()) return;
    FileDialogRequest request;
    // The dialog offers the same filters as opening a document in the window.
    request.filters = NameFilters(host_.Manager().OpenFilter());
    request.multiple = true;
    for (const QString& file : host_.GetPrompts().openFiles(request)) addToSelectedGroup(file);
    RefreshWorkspaceTree();
}

void TabSheetProject::MItemProjectAddCurrentClick() {
    const TWaveObject* wave = host_.Manager().ActiveWave();
    // An untitled document has no file to list.
    if (!selectedGroup() || !wave || wave->FUntitled) return;
    addToSelectedGroup(qs(wave->FFileName));
    RefreshWorkspaceTree();
}

void TabSheetProject::MItemProjectAddAllClick() {
    if (!selectedGroup()) return;
    // Visits every document slot from 1 to kMaxWaves. Empty slots give nullptr and are skipped.
    for (int n = 1; n <= kMaxWaves; ++n)
        if (const TWaveObject* wave = host_.Manager().Wave(n); wave && !wave->FUntitled)
            addToSelectedGroup(qs(wave->FFileName));
    RefreshWorkspaceTree();
}

void TabSheetProject::MItemProjectAddFolderClick() {
    if (!selectedGroup()) return;
    QString folder = host_.GetPrompts().chooseFolder(QStringLiteral("请选择文件夹："), QString());
    if (folder.isEmpty()) return;
    // The trailing '/' gives the entry the folder icon and makes Open-selected open the folder's
    // documents instead of one file.
    if (!folder.endsWith('/')) folder += '/';
    addToSelectedGroup(folder);
    RefreshWorkspaceTree();
}

void TabSheetProject::MItemProjectAddGroupClick() {
    if (!selectedGroup()) return;
    const QString name = host_.GetPrompts().inputText(QString::fromUtf8(kRemindCaption),
                                                      QStringLiteral("请输入分组名：      "), QString());
    if (name.isEmpty()) return;
    // The new group's path is the selected group's path, which already ends in the separator, plus
    // the typed name. If the manager refuses the name, a message says so. The tree is refreshed
    // either way.
    if (!manager_->AddGroup((SelectedGroupPath() + name).toStdString()))
        host_.GetPrompts().message(QString::fromUtf8(kRemindCaption),
                                   QStringLiteral("重复的分组名或使用了／作为组名！"));
    RefreshWorkspaceTree();
}

void TabSheetProject::MItemProjectRemoveItemClick() {
    QTreeWidgetItem* node = TreeViewProject->currentItem();
    if (!node) return;
    // An entry is removed from its parent group by its text. A group node is removed by its own
    // path, which includes the node itself.
    if (node->data(0, Qt::UserRole).toInt() == kEntryNode)
        manager_->RemoveFile(SelectedGroupPath().toStdString(), node->text(0).toStdString());
    else
        manager_->RemoveGroup(SelectedGroupPath().toStdString());
    RefreshWorkspaceTree();
}

void TabSheetProject::MItemProjectOpenSelectedClick() {
    QTreeWidgetItem* node = TreeViewProject->currentItem();
    // Group nodes open nothing.
    if (!node || node->data(0, Qt::UserRole).toInt() != kEntryNode) return;
    const QString path = node->text(0);
    // Folder entries end in '/', as added by the Add-folder command.
    if (path.endsWith('/'))
        host_.OpenDocumentsIn(path);
    else
        host_.OpenDocument(path);
}

} // namespace velmor
