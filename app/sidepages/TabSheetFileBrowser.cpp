#include "TabSheetFileBrowser.h"

#include "SidePageHost.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmor {

bool FileBrowserAccepts(bool isFolder, const QString& fileName, const QString& filter) {
    if (filter == QLatin1String("*.*") || isFolder) return true;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No extension: an empty text is found nowhere.
    if (dot < 0) return false;
    return filter.contains(fileName.mid(dot).toUpper());
}

namespace {

// What a mask of the box filters with: "*.*" for none.
QString filterOfMask(const QString& mask) { return mask.isEmpty() ? QStringLiteral("*.*") : mask.toUpper(); }

} // namespace

void FileBrowserFilterProxy::setFileBrowserFilter(const QString& filter) {
    filter_ = filter;
    invalidateFilter();
}

bool FileBrowserFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
    const QModelIndex index = files->index(sourceRow, 0, sourceParent);
    return FileBrowserAccepts(files->isDir(index), files->fileName(index), filter_);
}

TabSheetFileBrowser::TabSheetFileBrowser(SidePageHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("TabSheetFileBrowser");
}

void TabSheetFileBrowser::ensureBuilt() {
    if (ShellTreeView) return;
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    ComboBoxFilters = new QComboBox(this);
    ComboBoxFilters->setObjectName("ComboBoxFilters");
    lay->addWidget(ComboBoxFilters);
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    proxy_ = new FileBrowserFilterProxy(this);
    proxy_->setSourceModel(model_);
    proxy_->setRecursiveFilteringEnabled(false);
    ShellTreeView = new QTreeView(this);
    ShellTreeView->setObjectName("ShellTreeView");
    ShellTreeView->setModel(proxy_);
    ShellTreeView->setHeaderHidden(true);
    for (int column = 1; column < model_->columnCount(); ++column) ShellTreeView->hideColumn(column);
    ShellTreeView->setSortingEnabled(true);
    ShellTreeView->sortByColumn(0, Qt::AscendingOrder);
    lay->addWidget(ShellTreeView, 1);
    connect(ComboBoxFilters, &QComboBox::currentIndexChanged, this, [this] { ComboBoxFiltersChange(); });
    connect(ShellTreeView, &QTreeView::doubleClicked, this, [this] { ShellTreeViewDblClick(); });
    fillFilters();
}

void TabSheetFileBrowser::showEvent(QShowEvent* e) {
    ensureBuilt();
    if (!rootSet_) SetRootFolder(QString());
    QWidget::showEvent(e);
}

void TabSheetFileBrowser::SetRootFolder(const QString& folder) {
    ensureBuilt();
    rootSet_ = true;
    const QString root = folder.isEmpty() ? QDir::rootPath() : folder;
    const QModelIndex source = model_->setRootPath(root);
    ShellTreeView->setRootIndex(proxy_->mapFromSource(source));
    if (folder.isEmpty()) {
        const QModelIndex home = proxy_->mapFromSource(model_->index(QDir::homePath()));
        ShellTreeView->setCurrentIndex(home);
        ShellTreeView->scrollTo(home);
    }
}

void TabSheetFileBrowser::SetFilters(const QString& openFilter) {
    openFilter_ = openFilter;
    FileBrowserFilter = filterOfMask(openFilter.section(QLatin1Char('|'), 1, 1));
    if (ComboBoxFilters) fillFilters();
}

void TabSheetFileBrowser::fillFilters() {
    const QStringList fields = openFilter_.split(QLatin1Char('|'));
    const QSignalBlocker block(ComboBoxFilters);
    ComboBoxFilters->clear();
    for (int i = 1; i < fields.size(); i += 2) ComboBoxFilters->addItem(fields[i]);
    ComboBoxFilters->setCurrentIndex(ComboBoxFilters->count() ? 0 : -1);
    ComboBoxFiltersChange();
}

void TabSheetFileBrowser::ComboBoxFiltersChange() {
    if (!ComboBoxFilters) return;
    FileBrowserFilter = filterOfMask(ComboBoxFilters->currentText());
    proxy_->setFileBrowserFilter(FileBrowserFilter);
    const QModelIndex first = proxy_->index(0, 0, ShellTreeView->rootIndex());
    if (first.isValid()) ShellTreeView->setCurrentIndex(first);
}

void TabSheetFileBrowser::ShellTreeViewDblClick() {
    if (!ShellTreeView) return;
    const QModelIndex index = proxy_->mapToSource(ShellTreeView->currentIndex());
    if (!index.isValid() || model_->isDir(index)) return;
    host_.OpenDocument(model_->filePath(index));
}

} // namespace velmor
