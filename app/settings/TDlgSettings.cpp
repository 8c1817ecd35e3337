/*
 * Builds the seven-tab settings dialog widget by widget, giving every control an object name so it
 * can be found with findChild. Values flow from the options through settingsFromOptions and
 * showForm into the controls; on OK, readForm, checkSettings and storeSettings carry them back and
 * the options are saved. The RIFF info tab keeps one string list per tag in infoLists_, with
 * CurrentInfoItem (counted from 1) marking the row whose text sits in EditContent; that text is
 * written back when the row changes and when OK is pressed. The constructor must build all pages
 * before FormShow, because showForm touches every control.
 */
#include "TDlgSettings.h"

#include "EngineCaptions.h"
#include "Prompts.h"
#include "RiffInfoTable.h"
#include "TTrackBarSpinEdit.h"
#include "TypedRate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmor {

namespace {

// Sets the Qt object name and hands the same pointer back, so creating, naming and assigning a
// control fit in one expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Creates a check box owned by the page and appends it to the layout, so the order of calls on a
// page is the order on screen.
QCheckBox* check(QWidget* page, QLayout* layout, const char* name, const char* caption) {
    auto* box = named(new QCheckBox(caption, page), name);
    layout->addWidget(box);
    return box;
}

// A group box of radio buttons numbered from 0, as the radio groups were.
QButtonGroup* radios(QWidget* page, QLayout* layout, const char* name, const QString& title,
                     std::initializer_list<const char*> items) {
    // The group box owns both the buttons and the QButtonGroup, so they go with the page. For
    // "RadioGroupDSValue" the group is named "RadioGroupDSValueButtons" and the buttons
    // "RadioGroupDSValueItem0" and "RadioGroupDSValueItem1".
    auto* box = named(new QGroupBox(title, page), name);
    auto* inner = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(QString(name) + "Buttons");
    int id = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(item, box);
        button->setObjectName(QString("%1Item%2").arg(name).arg(id));
        // id++ hands out 0, 1, ... in item order; showForm and readForm treat these ids as the
        // form's indices, so reordering items changes what gets stored.
        group->addButton(button, id++);
        inner->addWidget(button);
    }
    layout->addWidget(box);
    return group;
}

// Sets bounds, step and default position; the caller places the edit in a layout. Example:
// EditURMBuffer gets 384..1024 in steps of 16 with default 384.
TTrackBarSpinEdit* spin(QWidget* page, const char* name, int min, int max, int step, int defaultPosition) {
    auto* edit = named(new TTrackBarSpinEdit(page), name);
    edit->setMin(min);
    edit->setMax(max);
    edit->setIncrement(step);
    edit->setDefaultPosition(defaultPosition);
    return edit;
}

// What the user typed, before the spin edit reads it into its position.
QString typed(const TTrackBarSpinEdit* edit) { return edit->findChild<QLineEdit*>()->text(); }

QLineEdit* line(QWidget* page, const char* name) { return named(new QLineEdit(page), name); }

// An id with no button, such as a ViewFormat of 0 or a range index of 7, leaves the group as it
// was instead of failing.
void setChecked(QButtonGroup* group, int id) {
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

} // namespace

TDlgSettings::TDlgSettings(TOptions& options, Prompts& prompts, SettingsMachine machine, QWidget* parent)
    : QDialog(parent), options_(options), prompts_(prompts), machine_(std::move(machine)) {
    setObjectName("DlgSettings");
    setWindowTitle("选项");
    setMinimumWidth(640);
    auto* layout = new QVBoxLayout(this);
    // pageFormat runs twice, with true for the RAW tab and false for the new-file tab; the tab
    // order here also fixes the help contexts.
    PageControl = named(new QTabWidget(this), "PageControl1");
    PageControl->addTab(pageUsage(), "使用表现");
    PageControl->addTab(pageWork(), "工作");
    PageControl->addTab(pageFormat(true), "RAW格式");
    PageControl->addTab(pageLengthFormat(), "长度格式");
    PageControl->addTab(pageFormat(false), "新文件格式");
    PageControl->addTab(pageRiffInfo(), "默认RIFF信息");
    PageControl->addTab(pageLevelMeter(), "电平表");
    layout->addWidget(PageControl);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = named(new QPushButton("确定", this), "BtnOK");
    BtnOK->setDefault(true);
    BtnCancel = named(new QPushButton("取消", this), "BtnCancel");
    ButtonHelp = named(new QPushButton("帮助", this), "ButtonHelp");
    for (QPushButton* b : {BtnOK, BtnCancel, ButtonHelp}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TDlgSettings::BtnOKClick);
    // Cancel closes without reading the controls, so the options stay as they were.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this,
            [this] { emit helpRequested(kFirstPageHelpContext + PageControl->currentIndex()); });
    // Fills every control from the options; it needs all pages built, so it stays last.
    FormShow();
}

QWidget* TDlgSettings::pageUsage() {
    auto* page = named(new QWidget, "TabSheetUsage");
    auto* l = new QVBoxLayout(page);
    // Each box maps one-to-one to a form field in showForm and readForm; the position-on-hold box
    // feeds DisplayPosition.
    ChkBoxAddToRecent = check(page, l, "ChkBoxAddToRecent", "添加文件到‘文档’菜单(&A)");
    ChkBoxKeepRecentFiles = check(page, l, "ChkBoxKeepRecentFiles", "保存最近打开文件信息(&K)");
    ChkBoxDivideMix = check(page, l, "ChkBoxDivideMix", "衰减混合(I)");
    ChkBoxDoRecordWhenNewFile = check(page, l, "ChkBoxDoRecordWhenNewFile", "新建文件时调用录音(&R)");
    ChkBoxBackupFile = check(page, l, "ChkBoxBackupFile", "保存备份文件(&B)");
    ChkBoxDisplayPath = check(page, l, "ChkBoxDisplayPath", "显示打开文件的完整路径(&F)");
    ChkBoxUseDefaultRIFFInfo = check(page, l, "ChkBoxUseDefaultRIFFInfo", "使用默认RIFF信息(&D)");
    ChkBoxEnableUndo = check(page, l, "ChkBoxEnableUndo", "开启撤销/重复功能(&U)");
    ChkBoxDisplayPositionWhenHold = check(page, l, "ChkBoxDisplayPositionWhenHold", "按下鼠标键时显示位置(&P)");
    CheckBoxRememberLastPath = check(page, l, "CheckBoxRememberLastPath", "记忆最后打开/保存路径(&L)");
    CheckBoxAutoPurgeUndoAfterSave = check(page, l, "CheckBoxAutoPurgeUndoAfterSave", "保存后自动清撤销/重做(&T)");
    CheckBoxUseDefaultPathElseLastPath = check(page, l, "CheckBoxUseDefaultPathElseLastPath", "使用自定义默认路径(&S)");
    auto* pathRow = new QHBoxLayout;
    EditDefaultPath = line(page, "EditDefaultPath");
    auto* browse = named(new QPushButton("...", page), "ButtonBrowseForDefaultPath");
    connect(browse, &QPushButton::clicked, this, &TDlgSettings::ButtonBrowseForDefaultPathClick);
    pathRow->addWidget(EditDefaultPath);
    pathRow->addWidget(browse);
    l->addLayout(pathRow);
    CheckBoxNoMoreUndoRedoDataSizeWarn =
        check(page, l, "CheckBoxNoMoreUndoRedoDataSizeWarn", "撤销/重复不警告大数据量操作(&W)");
    ComboBoxNoMoreUndoRedoDataSizeWarnAction = named(new QComboBox(page), "ComboBoxNoMoreUndoRedoDataSizeWarnAction");
    // The item index, 0 or 1, is stored as NoMoreUndoRedoDataSizeWarnAction, so the item order is
    // part of the stored value; the same holds for the cue-list combo.
    ComboBoxNoMoreUndoRedoDataSizeWarnAction->addItems({"不保存撤销/重复信息", "保存撤销/重复信息"});
    l->addWidget(ComboBoxNoMoreUndoRedoDataSizeWarnAction);
    CheckBoxNoMoreCueListOpenSaveTips =
        check(page, l, "CheckBoxNoMoreCueListOpenSaveTips", "标记列表文件不提示是否打开/保存(&N)");
    ComboBoxNoMoreCueListOpenSaveTipsAction = named(new QComboBox(page), "ComboBoxNoMoreCueListOpenSaveTipsAction");
    ComboBoxNoMoreCueListOpenSaveTipsAction->addItems({"不自动打开/保存", "自动打开/保存"});
    l->addWidget(ComboBoxNoMoreCueListOpenSaveTipsAction);
    auto* columns = new QFormLayout;
    // Range 10..200 in steps of 10, default 100; the text typed here, not the spin position, is
    // what checkSettings reads.
    EditMaxSamplesPerColumn = spin(page, "EditMaxSamplesPerColumn", 10, 200, 10, 100);
    columns->addRow("剪贴板显示精细程度:", EditMaxSamplesPerColumn);
    l->addLayout(columns);
    l->addStretch();
    return page;
}

QWidget* TDlgSettings::pageWork() {
    auto* page = named(new QWidget, "TabSheetWork");
    auto* l = new QFormLayout(page);
    // Bounds are in KB as the captions say; typed() hands the raw text to the checks, so
    // out-of-range input is reported rather than adjusted by the edit.
    EditThreshold = spin(page, "EditThreshold", 256, 524288, 64, 256);
    l->addRow("文件大小阀值(KB):", EditThreshold);
    EditClipboard = spin(page, "EditClipboard", 64, 131072, 64, 64);
    l->addRow("剪贴板数据阀值(KB):", EditClipboard);
    EditURMBuffer = spin(page, "EditURMBuffer", 384, 1024, 16, 384);
    l->addRow("重复/撤销缓冲区(KB):", EditURMBuffer);
    EditURDataSizeWarning = spin(page, "EditURDataSizeWarning", 64, 524288, 64, 16384);
    l->addRow("重复/撤销数据量警告值(KB):", EditURDataSizeWarning);
    // The edit pointer is taken by reference so the member, EditTempDir or EditMixerPath, is
    // assigned inside the lambda; the browse button calls the given member function.
    auto folderRow = [this, page, l](QLineEdit*& edit, const char* name, const char* button, const QString& caption,
                                     void (TDlgSettings::*click)()) {
        auto* row = new QHBoxLayout;
        edit = line(page, name);
        auto* browse = named(new QPushButton("...", page), button);
        connect(browse, &QPushButton::clicked, this, click);
        row->addWidget(edit);
        row->addWidget(browse);
        l->addRow(caption, row);
    };
    folderRow(EditTempDir, "EditTempDir", "BtnBrowseTempDir", "临时文件夹:", &TDlgSettings::BtnBrowseTempDirClick);
    folderRow(EditMixerPath, "EditMixerPath", "BtnBrowseForMixer",
              "混音器程序:", &TDlgSettings::BtnBrowseForMixerClick);
    return page;
}

QWidget* TDlgSettings::pageFormat(bool raw) {
    // One builder serves both format tabs; raw picks the object names and which members receive
    // the controls.
    auto* page = named(new QWidget, raw ? "TabSheetRAW" : "TabSheetNewFile");
    auto* l = new QVBoxLayout(page);
    auto* rate = new QFormLayout;
    QLineEdit* edit = line(page, raw ? "EditRAWFrequency" : "EditNewFreq");
    auto* list = named(new QListWidget(page), raw ? "LstBoxRAWFrequency" : "LstBoxNewFreq");
    for (const int32_t r : kRateChoices) list->addItem(QString::number(r));
    // Clicking a rate copies it into the edit; only the edit's text is read back, so typing any
    // other rate works the same way.
    connect(list, &QListWidget::itemClicked, this, [edit](QListWidgetItem* item) { edit->setText(item->text()); });
    rate->addRow("采样频率(Hz):", edit);
    rate->addRow(list);
    l->addLayout(rate);
    QButtonGroup* channels =
        radios(page, l, raw ? "RadioGroupRAWChannel" : "RadioGroupNewChannel", "通道", {"单声道(&M)", "双声道(&S)"});
    QButtonGroup* bits =
        radios(page, l, raw ? "RadioGroupRAWSample" : "RadioGroupNewSample", "采样位数", {"&8位", "1&6位"});
    if (raw) {
        EditRAWFrequency = edit;
        LstBoxRAWFrequency = list;
        RadioGroupRAWChannel = channels;
        RadioGroupRAWSample = bits;
    } else {
        EditNewFreq = edit;
        LstBoxNewFreq = list;
        RadioGroupNewChannel = channels;
        RadioGroupNewSample = bits;
        // Only the new-file tab has the show-dialog box, so showForm and readForm need this tab
        // built.
        ChkBoxNewFileShowDialog = check(page, l, "ChkBoxNewFileShowDialog", "新建文件时显示对话框(&D)");
    }
    l->addStretch();
    return page;
}

QWidget* TDlgSettings::pageLengthFormat() {
    auto* page = named(new QWidget, "TabSheetLengthFormat");
    auto* l = new QVBoxLayout(page);
    // Ids start at 1 here, unlike radios(), so the checked id equals ViewFormat directly:
    // RdoBtnFormatByte is 1 and RdoBtnSample is 4.
    ViewFormatGroup = new QButtonGroup(page);
    const std::pair<const char*, const char*> buttons[] = {{"RdoBtnFormatByte", "字节"},
                                                           {"RdoBtnHHMMSS30", "时:分:秒:帧(30帧/秒)"},
                                                           {"RdoBtnMMSSKKK", "分:秒.毫秒"},
                                                           {"RdoBtnSample", "采样"}};
    int id = 1;
    for (const auto& [name, caption] : buttons) {
        auto* b = named(new QRadioButton(caption, page), name);
        ViewFormatGroup->addButton(b, id++);
        l->addWidget(b);
    }
    l->addStretch();
    return page;
}

QWidget* TDlgSettings::pageRiffInfo() {
    auto* page = named(new QWidget, "TabSheetRiffInfo");
    auto* l = new QVBoxLayout(page);
    LstBoxItems = named(new QListWidget(page), "LstBoxItems");
    // Rows start at name index 1, so row r shows Names[r+1], is CurrentInfoItem r+1 and edits
    // infoLists_[r]; entry 0 of Names is not listed.
    for (int i = 1; i <= kRiffInfoCount; ++i)
        LstBoxItems->addItem(QString::fromUtf8(RIFFInfoDetail.Names[size_t(i)].data(),
                                               qsizetype(RIFFInfoDetail.Names[size_t(i)].size())));
    connect(LstBoxItems, &QListWidget::itemClicked, this, [this] { LstBoxItemsClick(); });
    l->addWidget(LstBoxItems);
    EditContent = line(page, "EditContent");
    l->addWidget(EditContent);
    LabelDescription = named(new QLabel(page), "LabelDescription");
    LabelDescription->setWordWrap(true);
    l->addWidget(LabelDescription);
    return page;
}

QWidget* TDlgSettings::pageLevelMeter() {
    auto* page = named(new QWidget, "TabSheetLevelMeter");
    auto* l = new QVBoxLayout(page);
    // Item i is range index i, which storeSettings turns into kLevelMeterRanges[i]; the five items
    // match the five table entries.
    RadioGroupLMRange = radios(page, l, "RadioGroupLMRange", "范围",
                               {"-&24dB ~ 0dB", "-&42dB ~ 0dB", "-&60dB ~ 0dB", "-&78dB ~ 0dB", "-&90dB ~ 0dB"});
    ChkBoxKeepPeak = check(page, l, "ChkBoxKeepPeak", "保持峰值(&P)");
    ChkBoxKeepValley = check(page, l, "ChkBoxKeepValley", "保持谷值(&V)");
    // Index 0 of this group and of the power group stands for true in the options.
    RadioGroupDSValue = radios(page, l, "RadioGroupDSValue", "峰谷值", {"动态峰谷值(&D)", "静态峰谷值(&S)"});
    RadioGroupPowerMethod = radios(page, l, "RadioGroupPowerMethod", "功率", {"即时功率(&I)", "平均功率(&A)"});
    l->addStretch();
    return page;
}

// Reloads the controls from the current options on each run, so edits from a cancelled run are
// dropped; the return value is true whichever button closed the dialog, and stored_ records
// whether the options were written.
bool TDlgSettings::Execute() {
    FormShow();
    exec();
    return true;
}

// Clears stored_, fills the controls and copies every tag list; the first row (CurrentInfoItem 1)
// is shown with its list lines joined by newlines.
void TDlgSettings::FormShow() {
    stored_ = false;
    showForm(settingsFromOptions(options_));
    for (int i = 0; i < kFileInfoListCount; ++i) infoLists_[size_t(i)] = options_.DefaultRIFFInfo[size_t(i)];
    CurrentInfoItem = 1;
    EditContent->setText(infoLists_[0].join("\n"));
    LabelDescription->setText(QString::fromUtf8(RIFFInfoDetail.Descriptions[1].data()));
    // setCurrentRow does not emit itemClicked, so LstBoxItemsClick does not run here and the first
    // list is not overwritten.
    LstBoxItems->setCurrentRow(0);
}

// Saves the edit text into the row that was shown, then shows the clicked row. Example: with row 1
// shown, clicking the third row writes the text into infoLists_[0], sets CurrentInfoItem to 3 and
// loads infoLists_[2] and Descriptions[3]. The saved list always becomes one line.
void TDlgSettings::LstBoxItemsClick() {
    infoLists_[size_t(CurrentInfoItem - 1)] = QStringList{EditContent->text()};
    CurrentInfoItem = LstBoxItems->currentRow() + 1;
    EditContent->setText(infoLists_[size_t(CurrentInfoItem - 1)].join("\n"));
    LabelDescription->setText(QString::fromUtf8(RIFFInfoDetail.Descriptions[size_t(CurrentInfoItem)].data()));
}

// Numbers go into the edits as text and radio indices go through setChecked, so an index with no
// button leaves its group unchanged.
void TDlgSettings::showForm(const SettingsForm& f) {
    ChkBoxAddToRecent->setChecked(f.AddFileToRecentMenu);
    ChkBoxKeepRecentFiles->setChecked(f.KeepRecentFiles);
    ChkBoxDivideMix->setChecked(f.DivideMix);
    ChkBoxDoRecordWhenNewFile->setChecked(f.DoRecordWhenNewFile);
    ChkBoxBackupFile->setChecked(f.BackupFile);
    ChkBoxDisplayPath->setChecked(f.DisplayPath);
    ChkBoxUseDefaultRIFFInfo->setChecked(f.UseDefaultRIFFInfo);
    ChkBoxEnableUndo->setChecked(f.EnableUndo);
    ChkBoxDisplayPositionWhenHold->setChecked(f.DisplayPosition);
    CheckBoxRememberLastPath->setChecked(f.RememberLastPath);
    CheckBoxAutoPurgeUndoAfterSave->setChecked(f.AutoPurgeUndoAfterSave);
    CheckBoxUseDefaultPathElseLastPath->setChecked(f.UseDefaultPathElseLastPath);
    EditDefaultPath->setText(f.DefaultPath);
    CheckBoxNoMoreUndoRedoDataSizeWarn->setChecked(f.NoMoreUndoRedoDataSizeWarn);
    ComboBoxNoMoreUndoRedoDataSizeWarnAction->setCurrentIndex(f.NoMoreUndoRedoDataSizeWarnAction);
    CheckBoxNoMoreCueListOpenSaveTips->setChecked(f.NoMoreCueListOpenSaveTips);
    ComboBoxNoMoreCueListOpenSaveTipsAction->setCurrentIndex(f.NoMoreCueListOpenSaveTipsAction);
    EditMaxSamplesPerColumn->setText(f.MaxSamplesPerColumn);
    EditThreshold->setText(f.Threshold);
    EditClipboard->setText(f.Clipboard);
    EditURMBuffer->setText(f.URMBuffer);
    EditURDataSizeWarning->setText(f.URDataSizeWarning);
    EditTempDir->setText(f.TempDir);
    EditMixerPath->setText(f.MixerPath);
    EditRAWFrequency->setText(f.RawFrequency);
    setChecked(RadioGroupRAWChannel, f.RawChannelIndex);
    setChecked(RadioGroupRAWSample, f.RawSampleIndex);
    EditNewFreq->setText(f.NewFrequency);
    setChecked(RadioGroupNewChannel, f.NewChannelIndex);
    setChecked(RadioGroupNewSample, f.NewSampleIndex);
    ChkBoxNewFileShowDialog->setChecked(f.ShowDialog);
    setChecked(ViewFormatGroup, f.ViewFormat);
    setChecked(RadioGroupLMRange, f.LevelMeterRangeIndex);
    ChkBoxKeepPeak->setChecked(f.KeepPeak);
    ChkBoxKeepValley->setChecked(f.KeepValley);
    setChecked(RadioGroupDSValue, f.DSValueIndex);
    setChecked(RadioGroupPowerMethod, f.PowerMethodIndex);
}

// A radio group with nothing checked gives -1, which std::max turns into index 0 (ViewFormat 1); a
// combo with no current item likewise gives 0.
SettingsForm TDlgSettings::readForm() const {
    SettingsForm f;
    f.AddFileToRecentMenu = ChkBoxAddToRecent->isChecked();
    f.KeepRecentFiles = ChkBoxKeepRecentFiles->isChecked();
    f.DivideMix = ChkBoxDivideMix->isChecked();
    f.DoRecordWhenNewFile = ChkBoxDoRecordWhenNewFile->isChecked();
    f.BackupFile = ChkBoxBackupFile->isChecked();
    f.DisplayPath = ChkBoxDisplayPath->isChecked();
    f.UseDefaultRIFFInfo = ChkBoxUseDefaultRIFFInfo->isChecked();
    f.EnableUndo = ChkBoxEnableUndo->isChecked();
    f.DisplayPosition = ChkBoxDisplayPositionWhenHold->isChecked();
    f.RememberLastPath = CheckBoxRememberLastPath->isChecked();
    f.AutoPurgeUndoAfterSave = CheckBoxAutoPurgeUndoAfterSave->isChecked();
    f.UseDefaultPathElseLastPath = CheckBoxUseDefaultPathElseLastPath->isChecked();
    f.DefaultPath = EditDefaultPath->text();
    f.NoMoreUndoRedoDataSizeWarn = CheckBoxNoMoreUndoRedoDataSizeWarn->isChecked();
    f.NoMoreUndoRedoDataSizeWarnAction = std::max(0, ComboBoxNoMoreUndoRedoDataSizeWarnAction->currentIndex());
    f.NoMoreCueListOpenSaveTips = CheckBoxNoMoreCueListOpenSaveTips->isChecked();
    f.NoMoreCueListOpenSaveTipsAction = std::max(0, ComboBoxNoMoreCueListOpenSaveTipsAction->currentIndex());
    // Spin edits are read through their line edit, so a value outside the range or no number at
    // all reaches checkSettings as typed.
    f.MaxSamplesPerColumn = typed(EditMaxSamplesPerColumn);
    f.Threshold = typed(EditThreshold);
    f.Clipboard = typed(EditClipboard);
    f.URMBuffer = typed(EditURMBuffer);
    f.URDataSizeWarning = typed(EditURDataSizeWarning);
    f.TempDir = EditTempDir->text();
    f.MixerPath = EditMixerPath->text();
    f.RawFrequency = EditRAWFrequency->text();
    f.RawChannelIndex = std::max(0, RadioGroupRAWChannel->checkedId());
    f.RawSampleIndex = std::max(0, RadioGroupRAWSample->checkedId());
    f.NewFrequency = EditNewFreq->text();
    f.NewChannelIndex = std::max(0, RadioGroupNewChannel->checkedId());
    f.NewSampleIndex = std::max(0, RadioGroupNewSample->checkedId());
    f.ShowDialog = ChkBoxNewFileShowDialog->isChecked();
    f.ViewFormat = std::max(1, ViewFormatGroup->checkedId());
    // Only the first line of each tag list enters the form, which storeSettings then stores as
    // that tag's single entry.
    for (int i = 0; i < kFileInfoListCount; ++i) f.Info[size_t(i)] = infoLists_[size_t(i)].value(0);
    f.LevelMeterRangeIndex = std::max(0, RadioGroupLMRange->checkedId());
    f.KeepPeak = ChkBoxKeepPeak->isChecked();
    f.KeepValley = ChkBoxKeepValley->isChecked();
    f.DSValueIndex = std::max(0, RadioGroupDSValue->checkedId());
    f.PowerMethodIndex = std::max(0, RadioGroupPowerMethod->checkedId());
    return f;
}

void TDlgSettings::BtnOKClick() {
    // The row still selected keeps what was typed for it.
    infoLists_[size_t(CurrentInfoItem - 1)] = QStringList{EditContent->text()};
    SettingsForm form = readForm();
    std::vector<SettingsMessage> messages;
    // All messages are collected first and then shown in the order of the checks.
    bool passed = checkSettings(form, machine_, messages);
    // checkSettings may have swapped an invalid default folder for the documents folder; writing
    // it back shows that in the edit.
    EditDefaultPath->setText(form.DefaultPath);
    for (const SettingsMessage& m : messages)
        prompts_.message(m.caption, m.text, m.caption == kWarningCaption ? PromptIcon::Warning : PromptIcon::Error);
    // Options change only when every check passed; a failed Save still leaves stored_ true,
    // because the in-memory options were already updated.
    if (passed) {
        storeSettings(form, options_);
        QString error;
        if (!options_.Save(&error)) prompts_.message(kErrorCaption, "无法保存设置：" + error, PromptIcon::Error);
        stored_ = true;
    }
    // The dialog closes whether or not the checks passed; after a failure the options keep their
    // previous values.
    accept();
}

void TDlgSettings::ButtonBrowseForDefaultPathClick() {
    QString folder = prompts_.chooseFolder("请选择默认打开、保存文件夹：", EditDefaultPath->text());
    // An empty answer from chooseFolder leaves the edit as it was; the temp-folder browse works
    // the same way.
    if (!folder.isEmpty()) EditDefaultPath->setText(folder);
}

void TDlgSettings::BtnBrowseTempDirClick() {
    QString folder = prompts_.chooseFolder("请选择存放临时文件的文件夹：", EditTempDir->text());
    if (!folder.isEmpty()) EditTempDir->setText(folder);
}

void TDlgSettings::BtnBrowseForMixerClick() {
    // The request is built from the current mixer path and the folder that contains it.
    FileDialogRequest request{"选择混音器程序",
                              QFileInfo(EditMixerPath->text()).path(),
                              EditMixerPath->text(),
                              {"系统混音器 (pavucontrol)", "应用程序 (*)"},
                              0,
                              false};
    QStringList chosen = prompts_.openFiles(request);
    // Only the first chosen file is used; it must be an existing regular file with execute
    // permission, otherwise an error is shown and the edit keeps its text.
    if (chosen.isEmpty()) return;
    QFileInfo file(chosen.first());
    if (!file.isFile() || !file.isExecutable()) {
        prompts_.message(kErrorCaption, "不是可执行的程序：" + chosen.first(), PromptIcon::Error);
        return;
    }
    EditMixerPath->setText(chosen.first());
}

} // namespace velmor
