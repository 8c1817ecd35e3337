// The cue-list page: layout, the list, its commands and the two questions around a document's life.
#include "TabSheetCueList.h"

#include "EngineCaptions.h"
#include "FileNameText.h"
#include "FileStatus.h"
#include "Length2Time.h"
#include "Prompts.h"
#include "SidePageHost.h"
#include "TOptions.h"
#include "TWaveObjectManager.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmor {

namespace {

const QString kCueFilter = QStringLiteral("Velmor 标记列表文件 (*.vmk)");
// These are the actions that RefreshStates enables or disables; the host finds each one by object
// name.
const char* const kCueCommands[] = {"MItemCueListOpen",
                                    "MItemCueListSaveAs",
                                    "MItemCueListAdd",
                                    "MItemCueListDelete",
                                    "MItemCueListEdit",
                                    "MItemCueListMerge",
                                    "MItemCueListClear",
                                    "PPMItemCueListFilesSelectAll",
                                    "PPMItemCueListFilesSelectNone"};

} // namespace

TabSheetCueList::TabSheetCueList(SidePageHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("TabSheetCueList");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    ToolBarCueList = new QToolBar(this);
    ToolBarCueList->setObjectName("ToolBarCueList");
    ToolBarCueList->setIconSize(QSize(16, 16));
    lay->addWidget(ToolBarCueList);
    ListViewCueList = new QTreeWidget(this);
    ListViewCueList->setObjectName("ListViewCueList");
    ListViewCueList->setRootIsDecorated(false);
    ListViewCueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewCueList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewCueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewCueList->setSortingEnabled(false); // the manager sorts
    ListViewCueList->header()->setSectionsClickable(true);
    ListViewCueList->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(ListViewCueList, 1);
    PanelCueEdit = new QWidget(this);
    PanelCueEdit->setObjectName("PanelCueEdit");
    lay->addWidget(PanelCueEdit);
    PopupMenuCueList = new QMenu(this);
    PopupMenuCueList->setObjectName("PopupMenuCueList");

    // The lambdas drop the clicked item, and the handlers work from currentItem instead.
    connect(ListViewCueList, &QTreeWidget::itemClicked, this, [this] { ListViewCueListClick(); });
    connect(ListViewCueList, &QTreeWidget::itemDoubleClicked, this, [this] { ListViewCueListDblClick(); });
    connect(ListViewCueList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListViewCueListColumnClick(column); });
    connect(ListViewCueList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuCueList->popup(ListViewCueList->viewport()->mapToGlobal(at)); });
    // SetTitles already asks the document manager for the cue list, so the host's manager must be
    // usable while the page is being built.
    SetTitles();
}

TabSheetCueList::~TabSheetCueList() = default;

// Each call asks the host again, so the list follows the active document. The result may be null,
// and every caller in this file checks for that.
TCueListManager* TabSheetCueList::cues() const { return host_.Manager().CueListManager(); }

// Must run after the host has created its actions, since host_.Command looks them up by name. The
// table holds only handlers of type void(). Save As returns bool and the select commands take an
// argument, so those are connected on their own.
void TabSheetCueList::ConnectCommands() {
    const std::pair<const char*, void (TabSheetCueList::*)()> handlers[] = {
        {"MItemCueListOpen", &TabSheetCueList::MItemCueListOpenClick},
        {"MItemCueListAdd", &TabSheetCueList::MItemCueListAddClick},
        {"MItemCueListDelete", &TabSheetCueList::MItemCueListDeleteClick},
        {"MItemCueListEdit", &TabSheetCueList::MItemCueListEditClick},
        {"MItemCueListMerge", &TabSheetCueList::MItemCueListMergeClick},
        {"MItemCueListClear", &TabSheetCueList::MItemCueListClearClick}};
    for (const auto& [name, handler] : handlers)
        connect(host_.Command(name), &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    connect(host_.Command("MItemCueListSaveAs"), &QAction::triggered, this, [this] { MItemCueListSaveAsClick(); });
    connect(host_.Command("PPMItemCueListFilesSelectAll"), &QAction::triggered, this, [this] { SelectAllRows(true); });
    connect(host_.Command("PPMItemCueListFilesSelectNone"), &QAction::triggered, this,
            [this] { SelectAllRows(false); });
    // Setting CueEditorShown before the toggle makes the edit panel start hidden. The toggle skips
    // building the fields, hides PanelCueEdit and leaves CueEditorShown false.
    CueEditorShown = true;
    MItemCueListEditClick();
}

void TabSheetCueList::SetTitles() {
    TTitleList titles;
    // Falls back to six built-in titles when there is no list, when the call fails or when it
    // gives fewer than six. Any titles past six are cut off below.
    if (!cues() || !cues()->GetTitles(titles) || titles.size() < 6)
        titles = {"标号", "开始", "结束", "长度", "类型", "描述"};
    QStringList headers;
    for (const std::string& t : titles) headers << QString::fromStdString(t);
    ListViewCueList->setHeaderLabels(headers.mid(0, 6));
    // Each edit label takes the title of the column it edits, and labels that do not exist yet are
    // skipped by findChild.
    const std::pair<const char*, int> labels[] = {{"LabelCueStart", 1}, {"LabelCueEnd", 2},  {"LabelCueRange", 3},
                                                  {"LabelCueName", 0},  {"LabelCueType", 4}, {"LabelCueComment", 5}};
    for (const auto& [name, title] : labels)
        if (auto* label = findChild<QWidget*>(name)) label->setProperty("text", headers.value(title));
}

void TabSheetCueList::RefreshCueView() {
    TCueListManager* list = cues();
    TCueList items;
    // Repaints are held back while the rows are rebuilt from scratch.
    ListViewCueList->setUpdatesEnabled(false);
    ListViewCueList->clear();
    if (list && list->GetList(items)) {
        TWaveFormatRecord format{};
        host_.Manager().ActiveView().GetFormat(format);
        const int32_t viewFormat = host_.Manager().FViewFormat;
        // Negative positions are shown as 0. Times follow the active wave's format and the
        // manager's view format.
        auto time = [&](int32_t position) {
            std::string text;
            Length2Time(uint64_t(std::max(position, 0)), format, viewFormat, text);
            return QString::fromStdString(text);
        };
        for (const TCueItem& cue : items)
            new QTreeWidgetItem(ListViewCueList, {QString::fromStdString(cue.Name), time(cue.StartPos),
                                                  time(cue.EndPos), time(cue.Length), QString::fromStdString(cue.Kind),
                                                  QString::fromStdString(cue.Description)});
        // The manager's selected row is restored only when it falls within the rows just added.
        int32_t selected = -1;
        if (list->GetSelected(selected) && selected >= 0 && selected < ListViewCueList->topLevelItemCount())
            ListViewCueList->setCurrentItem(ListViewCueList->topLevelItem(selected));
    }
    ListViewCueList->setUpdatesEnabled(true);
}

void TabSheetCueList::RefreshStates(bool active) {
    // Enables or disables the page, every action in kCueCommands and the pop-up menu together.
    setEnabled(active);
    for (const char* name : kCueCommands)
        if (QAction* action = host_.Command(name)) action->setEnabled(active);
    PopupMenuCueList->setEnabled(active);
}

std::vector<int32_t> TabSheetCueList::selectedRows() const {
    // Gives the row numbers in ascending order, which is the form DeleteItems and Merge receive.
    std::vector<int32_t> rows;
    for (int i = 0; i < ListViewCueList->topLevelItemCount(); ++i)
        if (ListViewCueList->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

void TabSheetCueList::failure(const QString& text) {
    host_.GetPrompts().message(QGuiApplication::applicationName(), text, PromptIcon::Error);
}

// Appends the extension rather than replacing one, so "take1.wav" suggests "take1.wav.vmk".
// OfferCueList looks only for this name.
QString TabSheetCueList::SuggestedCueFile(const QString& documentFile) { return documentFile + QStringLiteral(".vmk"); }

// ---- commands

void TabSheetCueList::MItemCueListOpenClick() {
    // The dialog starts with the name suggested for the active document, in that document's
    // folder.
    std::string document;
    host_.Manager().ActiveView().GetFileName(document);
    FileDialogRequest request;
    request.fileName = SuggestedCueFile(QString::fromStdString(document));
    request.folder = QFileInfo(request.fileName).absolutePath();
    request.filters = {kCueFilter};
    const QStringList chosen = host_.GetPrompts().openFiles(request);
    if (chosen.isEmpty() || !cues()) return;
    // The view is rebuilt whatever the load returned.
    cues()->LoadFromFile(chosen.first().toStdString());
    RefreshCueView();
}

bool TabSheetCueList::MItemCueListSaveAsClick() {
    if (!cues()) return false;
    std::string document;
    host_.Manager().ActiveView().GetFileName(document);
    const QString suggested = SuggestedCueFile(QString::fromStdString(document));
    FileDialogRequest request;
    request.fileName = suggested;
    request.folder = QFileInfo(suggested).absolutePath();
    request.filters = {kCueFilter};
    QString chosen = host_.GetPrompts().saveFile(request);
    if (chosen.isEmpty()) return false;
    // A name not ending in vmk (in any case) gets ".vmk" added, so "cues.txt" becomes
    // "cues.txt.vmk" while "cues.VMK" stays as it is.
    if (QFileInfo(chosen).suffix().compare(QLatin1String("vmk"), Qt::CaseInsensitive) != 0)
        chosen += QStringLiteral(".vmk");
    // Any name other than the suggested one is confirmed first, since OfferCueList only finds the
    // document's name plus ".vmk". Any answer but Yes ends the save with false.
    if (chosen != suggested &&
        host_.GetPrompts().ask(
            {QString::fromUtf8(kWarningCaption),
             QStringLiteral("你没有使用建议的标记文件名，可能导致Velmor无法根据音频文件自动打开相应标记"
                            "文件，是否继续？\r* 选择“是”继续按目前文件名保存；\r* "
                            "选择“否”放弃保存操作。"),
             PromptIcon::Warning, PromptButtons::YesNo, std::nullopt, std::nullopt}) != PromptAnswer::Yes)
        return false;
    return cues()->SaveToFile(chosen.toStdString());
}

void TabSheetCueList::MItemCueListAddClick() {
    WaveObjectView view = host_.Manager().ActiveView();
    if (view.NoActiveWave() || !cues()) return;
    TWaveRegionRecord region{};
    view.GetRegion(region);
    // The new cue covers the current selection, with an empty name and description and the default
    // type. Its positions are narrowed to 32 bits.
    const TCueItem item{
        "", int32_t(region.SelStart), int32_t(region.SelEnd), int32_t(region.SelLength), DefaultCueType().toStdString(),
        ""};
    int32_t index = 0;
    // A failure is reported, and the list is redrawn either way.
    if (!cues()->Add(item, index)) failure(QStringLiteral("添加出错！"));
    RefreshCueView();
}

void TabSheetCueList::MItemCueListDeleteClick() {
    const std::vector<int32_t> rows = selectedRows();
    if (rows.empty() || !cues()) return;
    if (!cues()->DeleteItems(rows)) failure(QStringLiteral("删除失败！"));
    RefreshCueView();
}

void TabSheetCueList::MItemCueListEditClick() {
    // The edit fields are built once, the first time the panel is about to be shown.
    if (!CueEditorShown && !EditCueStart) buildEditFields();
    PanelCueEdit->setVisible(!CueEditorShown);
    CueEditorShown = !CueEditorShown;
}

void TabSheetCueList::MItemCueListMergeClick() {
    const std::vector<int32_t> rows = selectedRows();
    // Merging needs at least two selected rows; with fewer, nothing happens.
    if (rows.size() < 2 || !cues()) return;
    if (!cues()->Merge(rows, "")) failure(QStringLiteral("合并失败！"));
    RefreshCueView();
}

void TabSheetCueList::MItemCueListClearClick() {
    if (!cues()) return;
    // Clears the list only after the user answers Yes.
    if (host_.GetPrompts().question(QString::fromUtf8(kRemindCaption),
                                    QStringLiteral("是否全部清除当前的标记内容？")) != PromptAnswer::Yes)
        return;
    cues()->Clear();
    RefreshCueView();
}

void TabSheetCueList::SelectAllRows(bool select) {
    if (select)
        ListViewCueList->selectAll();
    else
        ListViewCueList->clearSelection();
}

void TabSheetCueList::ListViewCueListClick() {
    QTreeWidgetItem* focused = ListViewCueList->currentItem();
    if (!focused || !cues()) return;
    // The row comes from the current item, so the manager's selected index follows the list's
    // focus.
    cues()->SetSelected(ListViewCueList->indexOfTopLevelItem(focused));
    fillEditArea();
}

void TabSheetCueList::ListViewCueListColumnClick(int column) {
    // Sorting is left to the manager, and the rows are rebuilt only when it reports success.
    if (cues() && cues()->Sort(column)) RefreshCueView();
}

void TabSheetCueList::ListViewCueListDblClick() {
    QTreeWidgetItem* focused = ListViewCueList->currentItem();
    if (!focused || !cues()) return;
    const int32_t index = ListViewCueList->indexOfTopLevelItem(focused);
    TCueItem cue;
    // Both the selection and the item must be obtained. The cue's range then becomes the wave
    // selection, and the host redraws and refreshes the time fields.
    if (!cues()->SetSelected(index) || !cues()->GetItem(index, cue)) return;
    host_.Manager().ChangeView([&](WaveObjectView& v) { return v.SetSelection(cue.StartPos, cue.EndPos); });
    host_.Manager().SetRedrawWave(true);
    host_.SelectionChanged();
}

// ---- the questions around a document's life

int TabSheetCueList::answerWithNoMore(const QString& text) {
    // Both document questions share one remembered answer. Once "no more" is ticked for either,
    // both return the stored answer without asking.
    TOptions& options = host_.GetOptions();
    if (options.NoMoreCueListOpenSaveTips) return options.NoMoreCueListOpenSaveTipsAction;
    const NoMoreAnswer reply = host_.GetPrompts().askYesNoWithNoMore(QString::fromUtf8(kRemindCaption), text);
    // Any reply other than No counts as 1, meaning yes.
    const int answer = reply.answer == PromptAnswer::No ? 0 : 1;
    if (reply.noMore) {
        options.NoMoreCueListOpenSaveTips = true;
        options.NoMoreCueListOpenSaveTipsAction = answer;
    }
    return answer;
}

void TabSheetCueList::OfferCueList(const QString& fileName) {
    const std::string cueFile = fileNameBytes(SuggestedCueFile(fileName));
    // Asks only when a regular file with the name SuggestedCueFile gives exists beside the
    // document and a cue list is there to load it into.
    if (platform::fileStatus(cueFile).kind != platform::FileKind::Regular || !cues()) return;
    if (answerWithNoMore(QStringLiteral("发现存在相应的标记列表（VMK）文件，是否打开？")) != 1) return;
    cues()->LoadFromFile(cueFile);
    RefreshCueView();
}

void TabSheetCueList::AskSaveCueList() {
    // An empty list is not offered for saving. A yes saves to the list's own file, or goes through
    // Save As when it has none, and the view is rebuilt afterwards in every case.
    if (!cues() || cues()->GetCount() == 0) return;
    if (answerWithNoMore(QStringLiteral("是否保存相关的标记列表？")) == 1) {
        std::string cueFile;
        cues()->GetFileName(cueFile);
        if (!cueFile.empty())
            cues()->SaveToFile(cueFile);
        else
            MItemCueListSaveAsClick();
    }
    RefreshCueView();
}

} // namespace velmor
