#pragma once
// The favorites page: a check list of the favourite files and folders kept by TFavoriteFilesManager, with its tool
// bar, menu and pop-up. Rows open the way File > Open does; a folder row (ending with "/") starts File > Open in
// that folder. A click on a row's text toggles its check as a click on its box does. Every change rebuilds the list
// from the manager, all rows unchecked.
//
// The page owns the manager. A favorites file that could not be read is reported once, naming it, and is then
// never written (see TFavoriteFilesManager); the list starts empty in that case.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QMenu;
class QToolBar;

namespace velmor {

class SidePageHost;
class TFavoriteFilesManager;

class TabSheetFavoriteFiles : public QWidget {
    Q_OBJECT
public:
    explicit TabSheetFavoriteFiles(SidePageHost& host, QWidget* parent = nullptr);
    ~TabSheetFavoriteFiles() override;

    QToolBar* ToolBar() const { return ToolBarFavorite; }
    QMenu* Popup() const { return PopupMenuFavoriteFiles; }
    void ConnectCommands();
    // Creates the manager on this file (reporting a file it cannot read) and fills the list.
    void OpenFavorites(const std::string& iniFile);
    // Saves the favorites file now (on exit); false, after telling the user, when that failed.
    bool SaveFavorites();
    TFavoriteFilesManager* Manager() const { return manager_.get(); }

    void MItemFavoriteAddClick();
    void MItemFavoriteAddCurrentClick();
    void MItemFavoriteAddAllClick();
    void MItemFavoriteAddFolderClick();
    void MItemFavoriteRemoveSelectedClick();
    // fromDoubleClick: only the focused row; else every checked row and the focused row.
    void MItemFavoriteOpenSelectedClick(bool fromDoubleClick = false);
    void SelectRows(int how); // 1 all, 0 none, -1 invert

    bool CheckBoxClicked = false;

private:
    void rebuild();
    std::vector<int> rowsToHandle(bool focusedOnly) const;

    SidePageHost& host_;
    std::unique_ptr<TFavoriteFilesManager> manager_;
    QToolBar* ToolBarFavorite = nullptr;
    QListWidget* LongCheckListBoxFavoriteFiles = nullptr;
    QMenu* PopupMenuFavoriteFiles = nullptr;
};

} // namespace velmor
