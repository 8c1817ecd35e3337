// The recording dialog's form: the seven bands and their controls, the buttons under them, timers and tray icon.
#include "TDlgRecord.h"

#include "HelpPages.h"

#include "TJvScrollMax.h"
#include "TMixerControlRecord.h"
#include "TOptions.h"
#include "TPowerMeter.h"
#include "TPresetManagerPro.h"
#include "TRadioGroup.h"
#include "TRecordTrayIcon.h"
#include "TTrackBarSpinEdit.h"
#include "TypedRate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmor {

namespace {

// Together with scaled and the 8 pixels of the dialog's margins, this gives the starting width
// that fitToScreen uses. For example, at 96 DPI the result is 608 pixels.
constexpr int kClientWidth = 600;

// Pixel sizes of the form, at 96 DPI: they grow with the fonts where Qt leaves the scaling to them.
int scaled(const QWidget* w, int pixels) { return pixels * std::max(w->logicalDpiX(), 96) / 96; }

// Returns the same pointer, so creating and naming a widget fit in one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A group's controls close together, as the radio groups have theirs: the dialog must fit short screens.
template <class L> L* tight(L* layout) {
    // Margins of 6 pixels across and 2 down, with 2-pixel spacing, are used by every group box's
    // layout in this file.
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    return layout;
}

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    // The name is optional: unnamed labels are the fixed captions that nothing looks up.
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A band whose content is page, as tall as the page wants.
TJvScrollMaxBand* band(TJvScrollMax* box, const char* name, const QString& caption, QWidget* page) {
    // Height is page hint + caption button + 8 as a first estimate. fitBands later replaces it for
    // the four bands that have pages.
    auto* b = named(new TJvScrollMaxBand(caption), name);
    auto* layout = new QVBoxLayout(b->content());
    layout->setContentsMargins(4, 2, 4, 4);
    if (page) {
        layout->addWidget(page);
        b->setExpandedHeight(page->sizeHint().height() + b->captionButton()->sizeHint().height() + 8);
    } else {
        // A band without a page gets 40 pixels below its caption for an extension to fill.
        // fitBands never touches these three bands.
        b->setExpandedHeight(b->captionButton()->sizeHint().height() + 40);
    }
    box->addBand(b);
    return b;
}

} // namespace

// The order matters. The band builders create EditFrequency, CheckBoxAddCueItemByAction and
// MixerControlRecord, which the tray wiring and the defaults below use.
void TDlgRecord::FormCreate() {
    setObjectName("DlgRecord");
    setWindowTitle("录音");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    ScrollBox = named(new TJvScrollMax(this), "ScrollBox");
    // Stretch 1 gives all spare height to the scroll box, while the button bar keeps its own
    // height.
    outer->addWidget(ScrollBox, 1);
    BandControl = band(ScrollBox, "BandControl", "录音控制[Ctrl+1]", buildControlBand());
    BandSettings = band(ScrollBox, "BandSettings", "录音设置[Ctrl+2]", buildSettingsBand());
    BandMethod = band(ScrollBox, "BandMethod", "录音方式[Ctrl+3]", buildMethodBand());
    // Filled by an extension (voice activation, schedule, cue list).
    BandVoice = band(ScrollBox, "BandVoice", "声控录音[Ctrl+4]", nullptr);
    BandSchedule = band(ScrollBox, "BandSchedule", "定时录音[Ctrl+5]", nullptr);
    BandCueList = band(ScrollBox, "BandCueList", "时间记录[Ctrl+6]", nullptr);
    BandAutoControl = band(ScrollBox, "BandAutoControl", "自动控制[Ctrl+7]", buildAutoControlBand());
    auto* bar = new QWidget(this);
    buildButtons(bar);
    outer->addWidget(bar);

    TimerRecording = named(new QTimer(this), "TimerRecording");
    TimerCDPlayer = named(new QTimer(this), "TimerCDPlayer");
    TimerPollForCDInsert = named(new QTimer(this), "TimerPollForCDInsert");
    TimerScheduleRecord = named(new QTimer(this), "TimerScheduleRecord");
    // All four timers tick once a second. Only TimerRecording is connected here; the others are
    // only stopped by this code.
    for (QTimer* t : {TimerRecording, TimerCDPlayer, TimerPollForCDInsert, TimerScheduleRecord}) t->setInterval(1000);
    connect(TimerRecording, &QTimer::timeout, this, [this] { TimerRecordingTimer(); });

    JvTrayIcon = new TRecordTrayIcon(this);
    connect(JvTrayIcon->MItemReady, &QAction::triggered, this, [this] { ButtonReadyClick(); });
    connect(JvTrayIcon->MItemStart, &QAction::triggered, this, [this] { ButtonStartClick(); });
    connect(JvTrayIcon->MItemPause, &QAction::triggered, this, [this] { ButtonPauseClick(); });
    connect(JvTrayIcon->MItemStop, &QAction::triggered, this, [this] { ButtonStopClick(); });
    // Voice activation and cue marks are an extension's: their items wait for it.
    for (QAction* a : {JvTrayIcon->MItemVoiceActivation, JvTrayIcon->MItemVoiceCue}) a->setEnabled(false);
    // The two connections keep the tray item and the check box in step without looping, because
    // setting an unchanged checked state emits no signal.
    connect(JvTrayIcon->MItemAutoCueByAction, &QAction::toggled, CheckBoxAddCueItemByAction, &QCheckBox::setChecked);
    connect(CheckBoxAddCueItemByAction, &QCheckBox::toggled, JvTrayIcon->MItemAutoCueByAction, &QAction::setChecked);
    JvTrayIcon->setOnRestore([this] { RestoreFromTray(); });
    // The hint is refreshed just before a balloon shows, so it reflects the current state and not
    // the state at the last timer tick.
    JvTrayIcon->setBeforeBalloon([this] { refreshTrayHint(); });

    // Setting the text fires textChanged, which fills the data-rate label through UpdateDataUnit.
    EditFrequency->setText("44100");
    // Opened once for the dialog's life; the destructor closes it.
    MixerControlRecord->Open();
    // Checking the box emits toggled, and through that connection the meter is enabled.
    CheckBoxMonitor->setChecked(true);
    // Sizes are fitted after the simple layout is chosen, so they reflect the bands that are
    // actually shown.
    ButtonUISimpleClick();
    fitBands();
    fitToScreen();
}

// Four grid rows: CD group, tool bar, options, then status and meter side by side in two equal
// columns.
QWidget* TDlgRecord::buildControlBand() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);

    GroupBoxCDPlayer = named(new QGroupBox("CD播放器", page), "GroupBoxCDPlayer");
    // The CD player group is created disabled, and nothing in this file enables it.
    GroupBoxCDPlayer->setEnabled(false);
    GroupBoxCDPlayer->setMinimumHeight(scaled(this, 24));
    grid->addWidget(GroupBoxCDPlayer, 0, 0, 1, 2);

    ToolBarRecordControl = named(new QToolBar(page), "ToolBarRecordControl");
    ToolBarRecordControl->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [&](const char* name, const QString& text) {
        auto* b = named(new QToolButton(ToolBarRecordControl), name);
        b->setText(text);
        // scaled clamps DPI at 96 and below. At 120 DPI, 110 × 120 / 96 gives 137 pixels; at 72
        // DPI it stays 110.
        b->setMinimumWidth(scaled(this, 110));
        ToolBarRecordControl->addWidget(b);
        return b;
    };
    ToolButtonReady = tool("ToolButtonReady", "准备[Ctrl+F2]");
    ToolBarRecordControl->addSeparator();
    ToolButtonStart = tool("ToolButtonStart", "开始[Ctrl+F3]");
    ToolBarRecordControl->addSeparator();
    ToolButtonPause = tool("ToolButtonPause", "暂停[Ctrl+F4]");
    ToolBarRecordControl->addSeparator();
    ToolButtonStop = tool("ToolButtonStop", "停止[Ctrl+F5]");
    connect(ToolButtonReady, &QToolButton::clicked, this, [this] { ButtonReadyClick(); });
    connect(ToolButtonStart, &QToolButton::clicked, this, [this] { ButtonStartClick(); });
    connect(ToolButtonPause, &QToolButton::clicked, this, [this] { ButtonPauseClick(); });
    connect(ToolButtonStop, &QToolButton::clicked, this, [this] { ButtonStopClick(); });
    grid->addWidget(ToolBarRecordControl, 1, 0, 1, 2);

    auto* options = named(new QGroupBox("控制选项", page), "GroupBoxControlOptions");
    auto* ol = tight(new QVBoxLayout(options));
    CheckBoxAddCueItemByAction =
        named(new QCheckBox("点击开始/暂停/停止按钮时自动添加时间记录", options), "CheckBoxAddCueItemByAction");
    CheckBoxRegisterGlobalHotKey =
        named(new QCheckBox("录音控制快捷键设置为全局快捷键", options), "CheckBoxRegisterGlobalHotKey");
    ol->addWidget(CheckBoxAddCueItemByAction);
    ol->addWidget(CheckBoxRegisterGlobalHotKey);
    // Connected to clicked rather than toggled. The unchecks in FormClose and in the failure path
    // therefore do not run the handler again.
    connect(CheckBoxRegisterGlobalHotKey, &QCheckBox::clicked, this, [this] { CheckBoxRegisterGlobalHotKeyClick(); });
    grid->addWidget(options, 2, 0, 1, 2);

    auto* status = named(new QGroupBox("录音状态", page), "GroupBoxRecordStatus");
    auto* sl = tight(new QGridLayout(status));
    sl->addWidget(label("空间比例：", status, "LabelSpaceRatio"), 0, 0);
    ProgressBarRecordProgress = named(new QProgressBar(status), "ProgressBarRecordProgress");
    // The bar shows a percentage, from 0 to 100.
    ProgressBarRecordProgress->setRange(0, 100);
    sl->addWidget(ProgressBarRecordProgress, 0, 1);
    sl->addWidget(label("持续时间：", status, "LabelElapsedTime"), 1, 0);
    StaticTextElapsedTime = label("00:00:00", status, "StaticTextElapsedTime");
    sl->addWidget(StaticTextElapsedTime, 1, 1);
    sl->addWidget(label("可用空间：", status, "LabelFreeSpace"), 2, 0);
    StaticTextFreeSpace = label({}, status, "StaticTextFreeSpace");
    sl->addWidget(StaticTextFreeSpace, 2, 1);
    sl->addWidget(label("文件大小：", status, "LabelFileSize"), 3, 0);
    StaticTextFileSize = label({}, status, "StaticTextFileSize");
    sl->addWidget(StaticTextFileSize, 3, 1);
    sl->setColumnStretch(1, 1);
    // The values change while recording and the free-space text holds the whole folder: they wrap (a path after its
    // slashes) rather than widen their column and push the meter beside them out of the dialog.
    for (QLabel* value : {StaticTextElapsedTime, StaticTextFreeSpace, StaticTextFileSize}) value->setWordWrap(true);
    grid->addWidget(status, 3, 0);

    auto* meter = named(new QGroupBox("功率表", page), "GroupBoxPowerMeter");
    auto* ml = tight(new QVBoxLayout(meter));
    PowerMeterRecord = named(new TPowerMeter(meter), "PowerMeterRecord");
    PowerMeterRecord->SetMaxValue(32767);
    PowerMeterRecord->BindOptions(options_.LevelMeterRange, options_.LevelMeterKeepPeak, options_.LevelMeterKeepValley,
                                  options_.LevelMeterDSValue, options_.LevelMeterMethod);
    // At least 250 scaled pixels wide. The height is 100 scaled pixels, or the ruler's fitting
    // height if that is larger.
    PowerMeterRecord->setMinimumSize(scaled(this, 250),
                                     std::max(scaled(this, 100), PowerMeterRecord->RulerFitHeight()));
    CheckBoxMonitor = named(new QCheckBox("监控(&M)", meter), "CheckBoxMonitor");
    // Unchecking the monitor box also disables the meter; Host::showLevels stops drawing while it
    // is off.
    connect(CheckBoxMonitor, &QCheckBox::toggled, PowerMeterRecord, &QWidget::setEnabled);
    ml->addWidget(PowerMeterRecord, 1);
    ml->addWidget(CheckBoxMonitor);
    grid->addWidget(meter, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* TDlgRecord::buildSettingsBand() {
    auto* page = new QWidget;
    // The three parts share the row 3:2:2 between the quality group, the presets and the mixer.
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    GroupBoxQuality = named(new QGroupBox("音质设置", page), "GroupBoxQuality");
    auto* ql = tight(new QGridLayout(GroupBoxQuality));
    LabelFrequency = label("采样频率：", GroupBoxQuality, "LabelFrequency");
    EditFrequency = named(new QLineEdit(GroupBoxQuality), "EditFrequency");
    // Six digits, with the two pixels the edit keeps beside its text.
    EditFrequency->setMinimumWidth(EditFrequency->fontMetrics().horizontalAdvance("000000") + 4 +
                                   2 * EditFrequency->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    ListBoxFrequency = named(new QListWidget(GroupBoxQuality), "ListBoxFrequency");
    // Clicking a rate copies it into the edit (see below), and the edit's textChanged then updates
    // the data-rate label.
    for (const int32_t rate : kRateChoices) ListBoxFrequency->addItem(QString::number(rate));
    ListBoxFrequency->setMaximumHeight(scaled(this, 90));
    LabelDataUnit = label({}, GroupBoxQuality, "LabelDataUnit");
    RadioGroupChannel = new TRadioGroup("RadioGroupChannel", "通道数", {"单声道(&M)", "双声道(&S)"}, GroupBoxQuality);
    RadioGroupSample = new TRadioGroup("RadioGroupSample", "采样位数", {"&8位", "1&6位"}, GroupBoxQuality);
    // Both groups start at their second choice until presets or the list override them.
    RadioGroupChannel->setItemIndex(1);
    RadioGroupSample->setItemIndex(1);
    ql->addWidget(LabelFrequency, 0, 0);
    ql->addWidget(EditFrequency, 0, 1);
    ql->addWidget(ListBoxFrequency, 1, 0, 1, 2);
    ql->addWidget(LabelDataUnit, 2, 0, 1, 2);
    // The channel group spans rows 0 and 1 beside the frequency edit and list. The sample group
    // sits at row 2 beside the data-rate label.
    ql->addWidget(RadioGroupChannel, 0, 2, 2, 1);
    ql->addWidget(RadioGroupSample, 2, 2, 1, 1);
    connect(EditFrequency, &QLineEdit::textChanged, this, [this] { UpdateDataUnit(); });
    connect(ListBoxFrequency, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { EditFrequency->setText(item->text()); });
    RadioGroupChannel->setOnClick([this] { UpdateDataUnit(); });
    RadioGroupSample->setOnClick([this] { UpdateDataUnit(); });
    row->addWidget(GroupBoxQuality, 3);

    PresetManagerProRecord = named(new TPresetManagerPro(prompts_, page), "PresetManagerProRecord");
    PresetManagerProRecord->setTitle("录音设置预设(&P)");
    // Three buttons side by side under the list.
    int buttons = 0;
    // Each button's text is measured without '&', since the mnemonic marker is not drawn, plus two
    // button margins and 2 pixels. The sum must fit the three buttons in one row.
    for (const QPushButton* b : PresetManagerProRecord->findChildren<QPushButton*>())
        buttons += b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')) +
                   2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin) + 2;
    // The width is the larger of 150 scaled pixels and the buttons' total plus 4.
    PresetManagerProRecord->setMinimumSize(std::max(scaled(this, 150), buttons + 4), scaled(this, 150));
    PresetManagerProRecord->setButtonAddOnClick([this](TPresetManagerPro& p) {
        // The values are added in the same order as savePresets, so the same positions 1 to 5 read
        // back correctly in both loaders.
        p.AddNewPresetValue(EditFrequency->text());
        p.AddNewPresetValue(QString::number(RadioGroupChannel->itemIndex()));
        p.AddNewPresetValue(QString::number(RadioGroupSample->itemIndex()));
        p.AddNewPresetValue(QString::number(MixerControlRecord->RecordPort()));
        p.AddNewPresetValue(QString::number(MixerControlRecord->Volume()));
    });
    PresetManagerProRecord->setListBoxOnClick([this](TPresetManagerPro& p) {
        // This mirrors loadPresets for the selected preset: bad channel or sample values fall to
        // the first choice, and port and volume stay unchanged.
        EditFrequency->setText(p.GetSelectedValue(1));
        int v = 0;
        RadioGroupChannel->setItemIndex(p.GetSelectedInteger(2, v, 0) ? v : 0);
        RadioGroupSample->setItemIndex(p.GetSelectedInteger(3, v, 0) ? v : 0);
        if (p.GetSelectedInteger(4, v, 0)) MixerControlRecord->setRecordPort(v);
        if (p.GetSelectedInteger(5, v, 0)) MixerControlRecord->setVolume(v);
        UpdateDataUnit();
    });
    row->addWidget(PresetManagerProRecord, 2);

    MixerControlRecord = named(new TMixerControlRecord(page), "MixerControlRecord");
    MixerControlRecord->setCaptionRecordPort("录音端口");
    MixerControlRecord->setCaptionVolume("音量");
    MixerControlRecord->setCaptionCallMixer("系统混音器");
    MixerControlRecord->setMinimumHeight(scaled(this, 180));
    row->addWidget(MixerControlRecord, 2);
    return page;
}

QWidget* TDlgRecord::buildMethodBand() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    RadioGroupRecordMethod = new TRadioGroup("RadioGroupRecordMethod", "录音方式",
                                             {"录制到临时文件让Velmor自动打开", "录制内容直接保存到WAV文件"}, page);
    // Choice 0, the temporary file, is the default method.
    RadioGroupRecordMethod->setItemIndex(0);
    RadioGroupRecordMethod->setOnClick([this] { RadioGroupRecordMethodClick(); });
    // Recordings are always WAV (or bare PCM): the choice is shown as the form has it, fixed on WAV.
    RadioGroupFileType = new TRadioGroup("RadioGroupFileType", "文件类型", {"WAV", "MP3", "OGG VORBIS"}, page);
    RadioGroupFileType->setItemIndex(0);
    // Disabled, so the WAV choice cannot be changed.
    RadioGroupFileType->setEnabled(false);
    grid->addWidget(RadioGroupRecordMethod, 0, 0);
    grid->addWidget(RadioGroupFileType, 0, 1);
    LabelFileName = label("文件名：", page, "LabelFileName");
    EditFileName = named(new QLineEdit(page), "EditFileName");
    ButtonBrowseFileName = named(new QPushButton("浏览(&B)", page), "ButtonBrowseFileName");
    ButtonOpenDirectory = named(new QPushButton("打开录音文件所在文件夹", page), "ButtonOpenDirectory");
    connect(ButtonBrowseFileName, &QPushButton::clicked, this, [this] { ButtonBrowseFileNameClick(); });
    connect(ButtonOpenDirectory, &QPushButton::clicked, this, [this] { ButtonOpenDirectoryClick(); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(LabelFileName);
    fileRow->addWidget(EditFileName, 1);
    fileRow->addWidget(ButtonBrowseFileName);
    grid->addLayout(fileRow, 1, 0, 1, 2);
    // Left-aligned so the folder button keeps its natural width instead of spanning both columns.
    grid->addWidget(ButtonOpenDirectory, 2, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* TDlgRecord::buildAutoGroup(TRadioGroup*& group, TTrackBarSpinEdit*& time, TTrackBarSpinEdit*& data,
                                    QComboBox*& unit, QPushButton*& apply, const char* prefix, const QString& caption) {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // The out-parameters are references, so the caller's members are set here. The names come from
    // the prefix's first three letters: "ASRStopRecord" gives "ASR", so the edit becomes
    // "EditASRByTimeLength", matching the header.
    group = new TRadioGroup(QString::fromLatin1("RadioGroupAuto") + prefix, caption,
                            {"不使用", "有效时长大于", "数据量大于"}, box);
    group->setItemIndex(0);
    time = new TTrackBarSpinEdit(box);
    time->setObjectName(QString::fromLatin1("Edit") + QString::fromLatin1(prefix).left(3) + "ByTimeLength");
    time->setValueType(vtHHMMSS);
    time->setMin(0);
    time->setMax(36000);
    time->setText("00:00:00");
    data = new TTrackBarSpinEdit(box);
    data->setObjectName(QString::fromLatin1("Edit") + QString::fromLatin1(prefix).left(3) + "ByDataLength");
    data->setMin(0);
    data->setMax(10000);
    data->setIncrement(1);
    data->setText("0");
    unit = new QComboBox(box);
    unit->setObjectName(QString::fromLatin1("ComboBox") + QString::fromLatin1(prefix).left(3) + "Unit");
    unit->addItems({"KB", "MB", "GB"});
    apply = new QPushButton("应用", box);
    apply->setObjectName(QString::fromLatin1("Button") + QString::fromLatin1(prefix).left(3) + "Apply");
    // Fixed sizes keep both rows aligned. Each size is raised to the control's own size hint, so
    // large fonts do not clip the unit box, the button or the edits.
    time->setFixedWidth(scaled(box, 150));
    data->setFixedWidth(scaled(box, 150));
    unit->setFixedWidth(std::max(scaled(box, 64), unit->minimumSizeHint().width()));
    apply->setFixedWidth(std::max(scaled(box, 72), apply->sizeHint().width()));
    time->setFixedHeight(std::max(scaled(box, 26), time->minimumSizeHint().height()));
    data->setFixedHeight(std::max(scaled(box, 26), data->minimumSizeHint().height()));
    auto* edits = new QVBoxLayout;
    // The leading stretch pushes both edit rows to the bottom, level with the radio group's lower
    // choices.
    edits->addStretch(1);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(time);
    timeRow->addStretch(1);
    auto* dataRow = new QHBoxLayout;
    dataRow->addWidget(data);
    dataRow->addWidget(unit);
    dataRow->addWidget(apply);
    dataRow->addStretch(1);
    edits->addLayout(timeRow);
    edits->addLayout(dataRow);
    grid->addWidget(group, 0, 0);
    grid->addLayout(edits, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TDlgRecord::buildAutoControlBand() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildAutoGroup(RadioGroupAutoStopRecord, EditASRByTimeLength, EditASRByDataLength,
                                     ComboBoxASRUnit, ButtonASRApply, "ASRStopRecord", "自动停止录音"));
    layout->addWidget(buildAutoGroup(RadioGroupAutoSplitFile, EditASFByTimeLength, EditASFByDataLength, ComboBoxASFUnit,
                                     ButtonASFApply, "ASFSplitFile", "自动分割文件(选择录制为WAV文件时有效)"));
    layout->addWidget(label("时间输入可直接输入秒数或输入“时：分：秒”格式。", page, "LabelTimeHint"));
    // These replace the names built in buildAutoGroup. "RadioGroupAuto" + "ASRStopRecord" would
    // give "RadioGroupAutoASRStopRecord", and this renames it to "RadioGroupAutoStopRecord".
    RadioGroupAutoStopRecord->setObjectName("RadioGroupAutoStopRecord");
    RadioGroupAutoSplitFile->setObjectName("RadioGroupAutoSplitFile");
    RadioGroupAutoStopRecord->setOnClick([this] { RadioGroupAutoStopRecordClick(); });
    RadioGroupAutoSplitFile->setOnClick([this] { RadioGroupAutoSplitFileClick(); });
    connect(ButtonASRApply, &QPushButton::clicked, this, [this] { ButtonASRApplyClick(); });
    connect(ButtonASFApply, &QPushButton::clicked, this, [this] { ButtonASFApplyClick(); });
    // Each edit change and each unit change applies at once, without waiting for the Apply
    // buttons.
    for (TTrackBarSpinEdit* e : {EditASRByTimeLength, EditASRByDataLength})
        e->setOnChange([this] { applyAutoStopOnEdit(); });
    for (TTrackBarSpinEdit* e : {EditASFByTimeLength, EditASFByDataLength})
        e->setOnChange([this] { applyAutoSplitOnEdit(); });
    connect(ComboBoxASRUnit, &QComboBox::currentIndexChanged, this, [this] { applyAutoStopOnEdit(); });
    connect(ComboBoxASFUnit, &QComboBox::currentIndexChanged, this, [this] { applyAutoSplitOnEdit(); });
    return page;
}

void TDlgRecord::fitBands() {
    // Only the four bands built here are refitted. The extension's three bands keep the height
    // given in band() or whatever the extension sets.
    for (TJvScrollMaxBand* b : {BandControl, BandSettings, BandMethod, BandAutoControl}) {
        // The page is the only direct child widget of the band's content; band() placed it there
        // for each of these four bands.
        const QWidget* page = b->content()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // The 8 pixels are the 4-pixel left and right margins that band() gave the content layout.
        const int width = b->content()->contentsRect().width() - 8;
        // Before the first layout, the content width can be zero or less. The plain size hints are
        // then used instead of height-for-width.
        const bool wraps = page->hasHeightForWidth() && width > 0;
        const int least = wraps ? page->layout()->minimumHeightForWidth(width) : page->minimumSizeHint().height();
        const int wanted = wraps ? page->heightForWidth(width) : page->sizeHint().height();
        // For example, with wanted 300, least 220 and a 24-pixel caption, the band expands to 330
        // normally, or 250 when the screen is short.
        b->setExpandedHeight((tightBands_ ? least : std::max(wanted, least)) + b->captionButton()->sizeHint().height() +
                             6);
    }
}

void TDlgRecord::fitToScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, an 800 × 600 area is assumed.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // The box never scrolls sideways: as wide as the widest band of either layout, with room for its scroll bar.
    int bandsWidth = 0;
    // Every band counts, shown or not, so switching between the simple and full layouts never
    // needs a sideways scroll bar.
    for (int i = 0; i < ScrollBox->bandCount(); ++i)
        bandsWidth = std::max(bandsWidth, ScrollBox->band(i)->minimumSizeHint().width());
    const QMargins margins = layout()->contentsMargins();
    bandsWidth += 2 * ScrollBox->frameWidth() + ScrollBox->verticalScrollBar()->sizeHint().width() + margins.left() +
                  margins.right();
    // The minimum width is never wider than the screen, even if the bands want more.
    setMinimumWidth(std::min(std::max(bandsWidth, layout()->minimumSize().width()), room.width()));
    resize(std::min(std::max(scaled(this, kClientWidth) + 8, minimumWidth()), room.width()), height());
    // What the shown bands need besides what the scroll box has: no scrolling where the screen has the room, with
    // the bands at their least height where it is short.
    const int frame = std::max(frameGeometry().height() - height(), fontMetrics().height() + 8); // the title bar
    const int most = room.height() - frame;
    // The lambda refits the bands and activates the layout, then takes the dialog's height hint
    // with the scroll box's own hint swapped for the bands' full height.
    auto needed = [this] {
        fitBands();
        layout()->activate();
        const int bands = ScrollBox->widget()->sizeHint().height() + 2 * ScrollBox->frameWidth();
        return layout()->sizeHint().height() - ScrollBox->sizeHint().height() + bands;
    };
    // The full heights are tried first. Only when they exceed the room are the bands tightened and
    // measured again.
    tightBands_ = false;
    int height = needed();
    if (height > most) {
        tightBands_ = true;
        height = needed();
    }
    // For example, with room height 1000 and a 30-pixel frame, most is 970. If 700 pixels are
    // needed, the height is 850 (85 %); if tightened bands still need 1200, it is capped at 970.
    resize(width(), std::min(std::max(room.height() * 85 / 100, height), most));
}

void TDlgRecord::buildButtons(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    ButtonUISimple = named(new QPushButton("简化功能", bar), "ButtonUISimple");
    ButtonUIAdvanced = named(new QPushButton("全部功能", bar), "ButtonUIAdvanced");
    ButtonMinimize = named(new QPushButton("最小化", bar), "ButtonMinimize");
    ButtonHelp = named(new QPushButton("帮助", bar), "ButtonHelp");
    ButtonClose = named(new QPushButton("关闭", bar), "ButtonClose");
    for (QPushButton* b : {ButtonUISimple, ButtonUIAdvanced, ButtonMinimize, ButtonHelp, ButtonClose}) {
        // With no auto-default button, Enter typed in an edit does not press any of these buttons.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    // The stretch goes after the two layout buttons, pushing Minimize, Help and Close to the
    // right.
    row->insertStretch(2, 1);
    connect(ButtonUISimple, &QPushButton::clicked, this, [this] { ButtonUISimpleClick(); });
    connect(ButtonUIAdvanced, &QPushButton::clicked, this, [this] { ButtonUIAdvancedClick(); });
    connect(ButtonMinimize, &QPushButton::clicked, this, [this] { ButtonMinimizeClick(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] {
        // A handler that was set takes the help topic instead of the program's help pages.
        if (helpHandler_)
            helpHandler_(kHelpContext);
        else
            showHelpContext(kHelpContext, prompts_);
    });
    // QDialog turns close() into reject(), so this button is refused, like Escape, while a
    // recording is active.
    connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
}

} // namespace velmor
