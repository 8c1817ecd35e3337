/*
 * Builds the cue-list band and adds, closes, deletes and clears marks through the dialog's cue
 * list manager, which holds the list. The tree view is only a copy, rebuilt by RefreshCueListView.
 * Marks store byte offsets into the kept recording. The view turns them into times using a format
 * read from the dialog's rate, channel and sample controls. Marks made by buttons report errors
 * and refresh the view; marks from the dialog or from voice detection do neither, and leave the
 * refresh to timerTick or finished.
 */
#include "TRecordExtras.h"

#include "EngineCaptions.h"
#include "Length2Time.h"
#include "Prompts.h"
#include "TCueListManager.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TOptions.h"
#include "TRadioGroup.h"
#include "TypedRate.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

namespace velmor {

namespace {

// Marks are taken while the capture runs: recording, paused or writing its last buffers.
bool capturing(const TDlgRecord& dialog) {
    auto s = dialog.state();
    return s == TDlgRecord::State::Recording || s == TDlgRecord::State::Paused || s == TDlgRecord::State::Finishing;
}

} // namespace

void TRecordExtras::buildCueBand() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    ListViewCueList = new QTreeWidget(page);
    ListViewCueList->setObjectName("ListViewCueList");
    ListViewCueList->setHeaderLabels({"编号", "开始时间", "结束时间", "录音长度", "类型", "描述"});
    ListViewCueList->setRootIsDecorated(false);
    ListViewCueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewCueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewCueList->setMinimumHeight(110);
    layout->addWidget(ListViewCueList, 1);
    auto* buttons = new QVBoxLayout;
    auto tool = [&](QToolButton*& button, const char* name, const char* text, const char* hint) {
        button = new QToolButton(page);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(hint);
        buttons->addWidget(button);
    };
    tool(ToolButtonCueListAddSpot, "ToolButtonCueListAddSpot", "添加", "添加当前录音时间");
    tool(ToolButtonCueListAddSliceEnd, "ToolButtonCueListAddSliceEnd", "结束", "更新最后一项的结束时间");
    tool(ToolButtonCueListDelete, "ToolButtonCueListDelete", "删除", "删除选中的项目");
    tool(ToolButtonCueListClear, "ToolButtonCueListClear", "清除", "全部清除");
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ToolButtonCueListAddSpot, &QToolButton::clicked, this, [this] { ToolButtonCueListAddSpotClick(true); });
    connect(ToolButtonCueListAddSliceEnd, &QToolButton::clicked, this,
            [this] { ToolButtonCueListAddSliceEndClick(true); });
    connect(ToolButtonCueListDelete, &QToolButton::clicked, this, [this] { ToolButtonCueListDeleteClick(); });
    connect(ToolButtonCueListClear, &QToolButton::clicked, this, [this] { ToolButtonCueListClearClick(); });
    dialog_->BandCueList->content()->layout()->addWidget(page);
    dialog_->BandCueList->setExpandedHeight(page->sizeHint().height() + 40);
}

TWaveFormatRecord TRecordExtras::recordFormat() const {
    // A rate that cannot be read, or is not positive, falls back to 44100. Channels and bits come
    // from the radio indices; for example, channel index 1 and sample index 1 give 2 channels at
    // 16 bits.
    const std::optional<int32_t> rate = parseTypedRate(dialog_->EditFrequency->text().toStdString());
    return MakeWaveFormat(rate && *rate > 0 ? uint32_t(*rate) : 44100,
                          uint32_t(dialog_->RadioGroupChannel->itemIndex() + 1),
                          uint32_t((dialog_->RadioGroupSample->itemIndex() + 1) * 8));
}

void TRecordExtras::RefreshCueListView() {
    TCueList list;
    // If the manager cannot supply the list, the view keeps its old rows instead of being cleared.
    if (!dialog_->CueListManager().RecordGetList(list)) return;
    ListViewCueList->clear();
    TWaveFormatRecord format = recordFormat();
    // View formats outside 1..4 fall back to 1 before they reach Length2Time.
    int view = options_.ViewFormat >= 1 && options_.ViewFormat <= 4 ? options_.ViewFormat : 1;
    auto time = [&](int32_t bytes) {
        std::string text;
        // Negative offsets are shown as zero.
        Length2Time(uint64_t(std::max(bytes, 0)), format, view, text);
        return QString::fromStdString(text);
    };
    for (const TCueItem& item : list)
        new QTreeWidgetItem(ListViewCueList, {QString::fromStdString(item.Name), time(item.StartPos), time(item.EndPos),
                                              time(item.Length), QString::fromStdString(item.Kind),
                                              QString::fromStdString(item.Description)});
}

void TRecordExtras::ToolButtonCueListAddSpotClick(bool fromButton, std::optional<uint64_t> at) {
    // Does nothing outside capture. A spot mark starts and ends at one offset: the notice's byte
    // count if one was given, otherwise the session's current kept bytes. That offset is capped at
    // INT32_MAX to fit the 32-bit field.
    if (!capturing(*dialog_)) return;
    TCueItem item;
    item.StartPos = item.EndPos = int32_t(std::min<uint64_t>(at.value_or(dialog_->Session().KeptBytes()), INT32_MAX));
    item.Kind = "时刻";
    item.Description = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
    int32_t index = 0;
    bool ok = dialog_->CueListManager().RecordAdd(item, index);
    // Calls from the dialog or from voice detection end here and stay silent even when adding
    // fails.
    if (!fromButton) return;
    if (!ok) prompts_.message(kErrorCaption, "添加出错！", PromptIcon::Error);
    RefreshCueListView();
}

void TRecordExtras::ToolButtonCueListAddSliceEndClick(bool fromButton, std::optional<uint64_t> at) {
    if (!capturing(*dialog_)) return;
    TCueListManager& cues = dialog_->CueListManager();
    // The last mark, whatever its kind, is rewritten as a slice that ends at the given or current
    // offset; an empty list does nothing.
    int32_t last = cues.RecordGetCount() - 1;
    TCueItem item;
    if (last < 0 || !cues.RecordGetItem(last, item)) return;
    item.EndPos = int32_t(std::min<uint64_t>(at.value_or(dialog_->Session().KeptBytes()), INT32_MAX));
    // For example, a spot at 1000 that is closed at 5000 gets a length of 4000.
    item.Length = item.EndPos - item.StartPos;
    item.Kind = "时段";
    bool ok = cues.RecordSetItem(last, item);
    if (!fromButton) return;
    if (!ok) prompts_.message(kErrorCaption, "修改出错！", PromptIcon::Error);
    RefreshCueListView();
}

void TRecordExtras::ToolButtonCueListDeleteClick() {
    std::set<int32_t> rows;
    // A set sorts the selected row indices and removes duplicates before they go to the manager.
    for (QTreeWidgetItem* item : ListViewCueList->selectedItems())
        rows.insert(int32_t(ListViewCueList->indexOfTopLevelItem(item)));
    if (!dialog_->CueListManager().RecordDeleteItems({rows.begin(), rows.end()}))
        prompts_.message(kErrorCaption, "删除失败！", PromptIcon::Error);
    // The refresh runs even after a failure, so the view shows whatever the manager still holds.
    RefreshCueListView();
}

void TRecordExtras::ToolButtonCueListClearClick() {
    // Only an explicit Yes clears the list.
    if (prompts_.ask({kRemindCaption, "是否全部清除当前的标记内容？", PromptIcon::Question, PromptButtons::YesNo,
                      std::nullopt, std::nullopt}) != PromptAnswer::Yes)
        return;
    dialog_->CueListManager().RecordClear();
    RefreshCueListView();
}

} // namespace velmor
