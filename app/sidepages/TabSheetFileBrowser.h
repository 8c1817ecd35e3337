#pragma once
// The file browser page: a tree of the file system (folders and files) behind a filter proxy, and a box of the
// masks of File > Open. A double click on a file opens it as File > Open does. The page is hidden at start, so its
// widgets and model are made when it first shows or is first used.
//
// The filter rule (FileBrowserAccepts): with the mask text "*.*" everything shows; otherwise a folder always shows
// and a file shows only when its extension, upper-cased with its dot, occurs in the upper-cased mask text. The test
// is a substring test ("*.MP3" lets ".MP" through), and a file without an extension never shows. The extension is
// everything from the last dot of the name, so ".bashrc" has the extension ".BASHRC".

#include <QSortFilterProxyModel>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QTreeView;

namespace velmor {

class SidePageHost;

bool FileBrowserAccepts(bool isFolder, const QString& fileName, const QString& filter);

class FileBrowserFilterProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFileBrowserFilter(const QString& filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString filter_ = QStringLiteral("*.*");
};

class TabSheetFileBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TabSheetFileBrowser(SidePageHost& host, QWidget* parent = nullptr);

    // Refills the mask box from File > Open's filter ("desc|mask|desc|mask...") and applies the first mask.
    void SetFilters(const QString& openFilter);
    void ComboBoxFiltersChange();
    // The folder the tree shows from (the file system root by default, scrolled to the home folder).
    void SetRootFolder(const QString& folder);
    void ShellTreeViewDblClick();

    QString FileBrowserFilter = QStringLiteral("*.*");

protected:
    // The file system is read from the first time the page shows, not at start-up.
    void showEvent(QShowEvent* e) override;

private:
    void ensureBuilt();
    void fillFilters();

    bool rootSet_ = false;
    QString openFilter_;
    SidePageHost& host_;
    QComboBox* ComboBoxFilters = nullptr;
    QTreeView* ShellTreeView = nullptr;
    QFileSystemModel* model_ = nullptr;
    FileBrowserFilterProxy* proxy_ = nullptr;
};

} // namespace velmor
