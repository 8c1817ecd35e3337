#pragma once
// The workspace page: the tree of a TProjectManager (groups and their file and folder entries), its name field,
// the "*" of an unsaved workspace, and the workspace commands of its menu, tool bar and pop-up.
//
// Rules kept here:
//  - Group nodes and entry nodes are told apart by a data role, not by their icon. Entries of the root group are
//    top-level nodes after the root node. Group commands act on the selected group node (the root when nothing is
//    selected) and do nothing while an entry node is selected.
//  - An unsaved workspace is never dropped silently: New, Open, Close and the window's closing ask first, and when
//    the save the user asked for is cancelled or fails, the command stops and the workspace stays as it was.
//  - A workspace file that cannot be read or is no workspace is reported, naming it; the page stays as it was.
//  - After New or Open every workspace command is on; after Close (and at start) only New and Open are.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmor {

class SidePageHost;
class TProjectManager;

class TabSheetProject : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGroupNode = 1, kEntryNode = 2; // the node kinds, kept in Qt::UserRole

    explicit TabSheetProject(SidePageHost& host, QWidget* parent = nullptr);
    ~TabSheetProject() override;

    QToolBar* ToolBar() const { return ToolBarProject; }
    QMenu* Popup() const { return PopupMenuProject; }
    // Connects the page's catalogue rows and starts closed.
    void ConnectCommands();
    TProjectManager& Manager() { return *manager_; }

    // A workspace file named on the command line: asks about the unsaved one, loads, enables. False when not loaded.
    bool LoadWorkspace(const QString& fileName);
    // For the window's closing: when unsaved ask "save?"; Yes saves (Save as when untitled). False when that save was
    // cancelled or failed: the window should stay open.
    bool QueryClose();

    void RefreshWorkspaceTree();
    // The selected node's group path followed by the separator ("/|" for the root).
    QString SelectedGroupPath() const;

    void MItemProjectNewClick();
    void MItemProjectOpenClick();
    bool MItemProjectSaveClick();
    bool MItemProjectSaveAsClick();
    void MItemProjectCloseClick();
    void MItemProjectAddClick();
    void MItemProjectAddCurrentClick();
    void MItemProjectAddAllClick();
    void MItemProjectAddFolderClick();
    void MItemProjectAddGroupClick();
    void MItemProjectRemoveItemClick();
    void MItemProjectOpenSelectedClick();

private:
    // The save question: true when the command may go on (saved, not needed, or No).
    bool askSave(bool saveAs);
    bool loadWorkspace(const QString& fileName);
    void enablePage(bool open);
    void reportFailure();
    using GroupNodes = QHash<QPair<QTreeWidgetItem*, QString>, QTreeWidgetItem*>;
    QTreeWidgetItem* groupNode(const QString& path, GroupNodes& known, QList<QTreeWidgetItem*>& topLevel);
    // The selected node when it is a group (the root node when nothing is selected); nullptr on an entry.
    QTreeWidgetItem* selectedGroup() const;
    void addToSelectedGroup(const QString& entry);

    SidePageHost& host_;
    std::unique_ptr<TProjectManager> manager_;
    QToolBar* ToolBarProject = nullptr;
    QLineEdit* EditProjectName = nullptr;
    QLabel* LabelProjectSaved = nullptr;
    QTreeWidget* TreeViewProject = nullptr;
    QMenu* PopupMenuProject = nullptr;
};

} // namespace velmor
