#include "TabSheetFavoriteFiles.h"

#include "EngineCaptions.h"
#include "PlugInFilter.h"
#include "Prompts.h"
#include "SidePageHost.h"
#include "TFavoriteFilesManager.h"
#include "TWaveObjectManager.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmor {

namespace {

bool isFolder(const QString& path) { return path.endsWith(QLatin1Char('/')); }

} // namespace

TabSheetFavoriteFiles::TabSheetFavoriteFiles(SidePageHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("TabSheetFavoriteFiles");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    ToolBarFavorite = new QToolBar(this);
    ToolBarFavorite->setObjectName("ToolBarFavorite");
    ToolBarFavorite->setIconSize(QSize(16, 16));
    lay->addWidget(ToolBarFavorite);
    LongCheckListBoxFavoriteFiles = new QListWidget(this);
    LongCheckListBoxFavoriteFiles->setObjectName("LongCheckListBoxFavoriteFiles");
    LongCheckListBoxFavoriteFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(LongCheckListBoxFavoriteFiles, 1);
    PopupMenuFavoriteFiles = new QMenu(this);
    PopupMenuFavoriteFiles->setObjectName("PopupMenuFavoriteFiles");
    auto* list = LongCheckListBoxFavoriteFiles;
    // A box click changes the check before the click arrives; a text click then toggles it itself.
    connect(list, &QListWidget::itemChanged, this, [this] { CheckBoxClicked = true; });
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem*) {
        QListWidgetItem* focused = list->currentItem();
        if (focused && !CheckBoxClicked) {
            const QSignalBlocker block(list);
            focused->setCheckState(focused->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        CheckBoxClicked = false;
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { MItemFavoriteOpenSelectedClick(true); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { PopupMenuFavoriteFiles->popup(list->viewport()->mapToGlobal(at)); });
}

TabSheetFavoriteFiles::~TabSheetFavoriteFiles() = default;

void TabSheetFavoriteFiles::ConnectCommands() {
    const std::pair<const char*, void (TabSheetFavoriteFiles::*)()> handlers[] = {
        {"MItemFavoriteAdd", &TabSheetFavoriteFiles::MItemFavoriteAddClick},
        {"PPMItemFavoriteAdd", &TabSheetFavoriteFiles::MItemFavoriteAddClick},
        {"MItemFavoriteAddCurrent", &TabSheetFavoriteFiles::MItemFavoriteAddCurrentClick},
        {"PPMItemFavoriteAddCurrent", &TabSheetFavoriteFiles::MItemFavoriteAddCurrentClick},
        {"MItemFavoriteAddAll", &TabSheetFavoriteFiles::MItemFavoriteAddAllClick},
        {"PPMItemFavoriteAddAll", &TabSheetFavoriteFiles::MItemFavoriteAddAllClick},
        {"MItemFavoriteAddFolder", &TabSheetFavoriteFiles::MItemFavoriteAddFolderClick},
        {"PPMItemFavoriteAddFolder", &TabSheetFavoriteFiles::MItemFavoriteAddFolderClick},
        {"MItemFavoriteRemoveSelected", &TabSheetFavoriteFiles::MItemFavoriteRemoveSelectedClick},
        {"PPMItemFavoriteRemoveSelected", &TabSheetFavoriteFiles::MItemFavoriteRemoveSelectedClick}};
    for (const auto& [name, handler] : handlers)
        connect(host_.Command(name), &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    connect(host_.Command("MItemFavoriteOpenSelected"), &QAction::triggered, this,
            [this] { MItemFavoriteOpenSelectedClick(false); });
    const std::pair<const char*, int> selections[] = {{"PPMItemFavoriteFilesSelectAll", 1},
                                                      {"PPMItemFavoriteFilesSelectNone", 0},
                                                      {"PPMItemFavoriteFilesSelectInvert", -1}};
    for (const auto& [name, how] : selections)
        connect(host_.Command(name), &QAction::triggered, this, [this, how = how] { SelectRows(how); });
}

void TabSheetFavoriteFiles::OpenFavorites(const std::string& iniFile) {
    manager_ = std::make_unique<TFavoriteFilesManager>(iniFile);
    if (!manager_->LastError().empty())
        host_.GetPrompts().message(QString::fromUtf8(kErrorCaption), QString::fromStdString(manager_->LastError()),
                                   PromptIcon::Error);
    rebuild();
}

bool TabSheetFavoriteFiles::SaveFavorites() {
    if (!manager_ || !manager_->Writable()) return false;
    if (manager_->Save()) return true;
    host_.GetPrompts().message(QString::fromUtf8(kErrorCaption), QString::fromStdString(manager_->LastError()),
                               PromptIcon::Error);
    return false;
}

void TabSheetFavoriteFiles::rebuild() {
    auto* list = LongCheckListBoxFavoriteFiles;
    const QSignalBlocker block(list);
    list->clear();
    if (!manager_) return;
    for (const std::string& path : manager_->Items()) {
        auto* item = new QListWidgetItem(QString::fromStdString(path), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setToolTip(item->text()); // long paths do not fit the page
    }
}

void TabSheetFavoriteFiles::MItemFavoriteAddClick() {
    if (!manager_) return;
    FileDialogRequest request;
    request.filters = NameFilters(host_.Manager().OpenFilter());
    request.multiple = true;
    for (const QString& file : host_.GetPrompts().openFiles(request)) manager_->Add(file.toStdString());
    rebuild();
}

void TabSheetFavoriteFiles::MItemFavoriteAddCurrentClick() {
    std::string name;
    host_.Manager().ActiveView().GetFileName(name);
    const TWaveObject* wave = host_.Manager().ActiveWave();
    if (!manager_ || !wave || wave->FUntitled || name.empty()) return;
    manager_->Add(name);
    rebuild();
}

void TabSheetFavoriteFiles::MItemFavoriteAddAllClick() {
    if (!manager_) return;
    for (int n = 1; n <= kMaxWaves; ++n)
        if (const TWaveObject* wave = host_.Manager().Wave(n); wave && !wave->FUntitled && !wave->FFileName.empty())
            manager_->Add(wave->FFileName);
    rebuild();
}

void TabSheetFavoriteFiles::MItemFavoriteAddFolderClick() {
    if (!manager_) return;
    QString folder = host_.GetPrompts().chooseFolder(QStringLiteral("请选择文件夹："), QString());
    if (folder.isEmpty()) return;
    if (!isFolder(folder)) folder += QLatin1Char('/');
    manager_->Add(folder.toStdString());
    rebuild();
}

std::vector<int> TabSheetFavoriteFiles::rowsToHandle(bool focusedOnly) const {
    const auto* list = LongCheckListBoxFavoriteFiles;
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        const bool focused = list->currentRow() == i;
        if (focused || (!focusedOnly && list->item(i)->checkState() == Qt::Checked)) rows.push_back(i);
    }
    return rows;
}

void TabSheetFavoriteFiles::MItemFavoriteRemoveSelectedClick() {
    if (!manager_) return;
    const std::vector<int> rows = rowsToHandle(false);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) manager_->Delete(*it);
    rebuild();
}

void TabSheetFavoriteFiles::MItemFavoriteOpenSelectedClick(bool fromDoubleClick) {
    auto* list = LongCheckListBoxFavoriteFiles;
    for (int row : rowsToHandle(fromDoubleClick)) {
        QListWidgetItem* item = list->item(row);
        {
            const QSignalBlocker block(list);
            item->setCheckState(Qt::Unchecked);
        }
        const QString path = item->text();
        if (isFolder(path))
            host_.OpenDocumentsIn(path);
        else
            host_.OpenDocument(path);
    }
}

void TabSheetFavoriteFiles::SelectRows(int how) {
    auto* list = LongCheckListBoxFavoriteFiles;
    const QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool checked = how == 1 || (how == -1 && item->checkState() != Qt::Checked);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace velmor
