/*
 * Builds the Speex encode dialog with General, Expert Settings and Tag pages beside a preset list
 * and OK, Cancel and Help buttons. It moves a TSpeexEncodeOptions record to and from the controls:
 * SetControls and ReadControls are the two directions. writeOptions and readOptions store the same
 * record as numbered positions, used both for named presets and for the last-used values in
 * section "Encode". Execute hands these four to ExecuteWithPresets, which decides when each one
 * runs. The VBR and ABR boxes are coupled through their signals, and updateEnabled keeps each
 * slider usable only while its switch allows it.
 */
#include "TDlgEncodeSpeex.h"

#include "CodecLanguage.h"
#include "CodecOptionsSide.h"
#include "CodecPresets.h"
#include "CodecWidgets.h"
#include "THyperLink.h"
#include "TPresetManagerPro.h"
#include "TTagPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmor::pellinor {

namespace {

const QString kSection = QStringLiteral("Encode");
const QString kSpeexHome = QStringLiteral("https://www.speex.org/");
const QString kTrackBarHint = QStringLiteral("Choose encode level here. Bigger number\r\nmay generate smaller file, "
                                             "but the encoding\r\nspeed will be slower.");

// Every slider gets the same look: horizontal, ticks below, a page step of 1 and the same hint.
// The range is set here and the tick spacing by the caller.
QSlider* trackBar(QWidget* parent, const char* name, int min, int max) {
    auto* bar = codecs::Named(new QSlider(Qt::Horizontal, parent), name);
    bar->setRange(min, max);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setPageStep(1);
    bar->setToolTip(kTrackBarHint);
    return bar;
}

// Text for the bitrate labels: 50 gives "50 kbps".
QString kbps(int value) { return QStringLiteral("%1 kbps").arg(value); }

// Positions 1..21 of a preset and of the last-used values.
void writeOptions(const TSpeexEncodeOptions& o, const codecs::TPresetWriter& w) {
    w.Value(QString::number(o.Band));
    w.Value(QString::number(o.Quality));
    w.Flag(o.IgnoreBitrate);
    w.Value(QString::number(o.Bitrate));
    w.Flag(o.VBR);
    w.Flag(o.ABR);
    w.Value(QString::number(o.ABRBitrate));
    w.Flag(o.VAD);
    w.Flag(o.DTX);
    w.Flag(o.EnableComplexity);
    w.Value(QString::number(o.Complexity));
    w.Flag(o.EnableFrames);
    w.Value(QString::number(o.Frames));
    w.Flag(o.UseTag);
    // The tag texts follow the flags, one position each, in kTagTextOrder order, which readOptions
    // walks the same way from position 15.
    for (auto field : codecs::kTagTextOrder) w.Value(QString::fromStdString(o.Tag.*field));
}

void readOptions(TSpeexEncodeOptions& o, const codecs::TPresetReader& r) {
    const TSpeexEncodeOptions d;
    // Each stored number falls back to the default record's value and is then clamped to the range
    // of its slider or combo box, so an edited options file cannot push a control out of range. A
    // stored quality of 15 becomes 10, and a bitrate of 5 becomes 12.
    auto number = [&](int position, int& value, int fallback, int min, int max) {
        r.Integer(position, value, fallback);
        value = std::clamp(value, min, max);
    };
    number(1, o.Band, d.Band, 0, 3);
    number(2, o.Quality, d.Quality, 0, 10);
    r.Flag(3, o.IgnoreBitrate, d.IgnoreBitrate);
    number(4, o.Bitrate, d.Bitrate, 12, 256);
    r.Flag(5, o.VBR, d.VBR);
    r.Flag(6, o.ABR, d.ABR);
    number(7, o.ABRBitrate, d.ABRBitrate, 12, 256);
    r.Flag(8, o.VAD, d.VAD);
    r.Flag(9, o.DTX, d.DTX);
    r.Flag(10, o.EnableComplexity, d.EnableComplexity);
    number(11, o.Complexity, d.Complexity, 0, 10);
    r.Flag(12, o.EnableFrames, d.EnableFrames);
    number(13, o.Frames, d.Frames, 1, 10);
    r.Flag(14, o.UseTag, d.UseTag);
    int position = 15;
    // Tag texts get neither a fallback nor a clamp; each field takes whatever Value returns for
    // its position.
    for (auto field : codecs::kTagTextOrder) o.Tag.*field = r.Value(position++).toStdString();
}

} // namespace

TDlgEncodeSpeex::TDlgEncodeSpeex(Prompts& prompts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgEncodeSpeex"));
    setWindowTitle(QStringLiteral("Speex Encoding Options"));
    PageControl = codecs::Named(new QTabWidget(this), "PageControl");
    TabSheetGeneral = codecs::AddPage(PageControl, "TabSheetGeneral", QStringLiteral("General"));
    TabSheetExpert = codecs::AddPage(PageControl, "TabSheetExpert", QStringLiteral("Expert Settings"));
    TabSheetTag = codecs::AddPage(PageControl, "TabSheetTag", QStringLiteral("Tag"));
    buildGeneral();
    buildExpert();
    TagPage = new codecs::TTagPage(TabSheetTag, {.Prefix = "Tag"});

    HyperLink1 = codecs::Named(new THyperLink(QStringLiteral("Speex is under GPL. ") + kSpeexHome, this), "HyperLink1");
    HyperLink1->setUrl(kSpeexHome);
    // The shared side panel supplies the preset list and the three buttons. The members are only
    // filled from its result, so the preset callbacks below can be attached only after this call.
    const codecs::TCodecOptionsSide side = codecs::BuildCodecOptionsSide(*this, prompts, PageControl, HyperLink1);
    PresetManagerPro = side.Presets;
    ButtonOK = side.OK;
    ButtonCancel = side.Cancel;
    ButtonHelp = side.Help;

    PresetManagerPro->setButtonAddOnClick([this](TPresetManagerPro&) { addPresetValues(); });
    PresetManagerPro->setListBoxOnClick([this](TPresetManagerPro&) { presetClicked(); });
    // The Chinese texts are applied last, over the English ones set while building.
    if (codecs::UseChinese()) translate();
}

void TDlgEncodeSpeex::buildGeneral() {
    QWidget* page = TabSheetGeneral;
    LabelGeneralBandwidth = codecs::Named(new QLabel(QStringLiteral("&Band Width:"), page), "LabelGeneralBandwidth");
    ComboBoxGeneralBandWidth = codecs::Named(new QComboBox(page), "ComboBoxGeneralBandWidth");
    // The item order is the Band value: 0 narrow, 1 wide, 2 ultra-wide and 3 as it is. For 3,
    // EncodeArguments passes no band switch.
    ComboBoxGeneralBandWidth->addItems(
        {QStringLiteral("Encode as Narrowband (8 kHz)"), QStringLiteral("Encode as Wideband (16 kHz)"),
         QStringLiteral("Encode as \"Ultra-wideband\" (32 kHz)"), QStringLiteral("Encode as it is")});
    LabelGeneralBandwidth->setBuddy(ComboBoxGeneralBandWidth);
    auto* bandRow = new QHBoxLayout;
    bandRow->addWidget(LabelGeneralBandwidth);
    bandRow->addWidget(ComboBoxGeneralBandWidth, 1);

    GroupBoxGeneralBitrate = codecs::Named(new QGroupBox(QStringLiteral("Bitrate"), page), "GroupBoxGeneralBitrate");
    // The range is 12..256 kbps, the same range readOptions and bitsPerSecond clamp to.
    TrackBarGeneralBitrate = trackBar(GroupBoxGeneralBitrate, "TrackBarGeneralBitrate", 12, 256);
    TrackBarGeneralBitrate->setTickInterval(16);
    StaticTextGeneralBitrate = codecs::Named(new QLabel(GroupBoxGeneralBitrate), "StaticTextGeneralBitrate");
    CheckBoxGeneralIgnoreBitrate =
        codecs::Named(new QCheckBox(QStringLiteral("Auto"), GroupBoxGeneralBitrate), "CheckBoxGeneralIgnoreBitrate");
    LabelGeneralWorse = codecs::Named(new QLabel(QStringLiteral("Worse"), GroupBoxGeneralBitrate), "LabelGeneralWorse");
    LabelGeneralBetter =
        codecs::Named(new QLabel(QStringLiteral("Better"), GroupBoxGeneralBitrate), "LabelGeneralBetter");
    LabelGeneralSmaller =
        codecs::Named(new QLabel(QStringLiteral("Smaller file"), GroupBoxGeneralBitrate), "LabelGeneralSmaller");
    LabelGeneralBigger =
        codecs::Named(new QLabel(QStringLiteral("Bigger file"), GroupBoxGeneralBitrate), "LabelGeneralBigger");
    auto* bitrate = new QGridLayout(GroupBoxGeneralBitrate);
    bitrate->addWidget(LabelGeneralWorse, 0, 0);
    bitrate->addWidget(StaticTextGeneralBitrate, 0, 1, Qt::AlignHCenter);
    bitrate->addWidget(LabelGeneralBetter, 0, 2, Qt::AlignRight);
    bitrate->addWidget(TrackBarGeneralBitrate, 1, 0, 1, 3);
    bitrate->addWidget(LabelGeneralSmaller, 2, 0);
    bitrate->addWidget(CheckBoxGeneralIgnoreBitrate, 2, 1, Qt::AlignHCenter);
    bitrate->addWidget(LabelGeneralBigger, 2, 2, Qt::AlignRight);

    GroupBoxGeneralQuality = codecs::Named(new QGroupBox(QStringLiteral("Quality"), page), "GroupBoxGeneralQuality");
    // The range is 0..10, as readOptions and EncodeArguments clamp the quality.
    TrackBarGeneralQuality = trackBar(GroupBoxGeneralQuality, "TrackBarGeneralQuality", 0, 10);
    TrackBarGeneralQuality->setTickInterval(1);
    StaticTextGeneralQuality = codecs::Named(new QLabel(GroupBoxGeneralQuality), "StaticTextGeneralQuality");
    LabelGeneralQualityWorse =
        codecs::Named(new QLabel(QStringLiteral("Worse"), GroupBoxGeneralQuality), "LabelGeneralQualityWorse");
    LabelGeneralQualityBetter =
        codecs::Named(new QLabel(QStringLiteral("Better"), GroupBoxGeneralQuality), "LabelGeneralQualityBetter");
    auto* quality = new QGridLayout(GroupBoxGeneralQuality);
    quality->addWidget(LabelGeneralQualityWorse, 0, 0);
    quality->addWidget(StaticTextGeneralQuality, 0, 1, Qt::AlignHCenter);
    quality->addWidget(LabelGeneralQualityBetter, 0, 2, Qt::AlignRight);
    quality->addWidget(TrackBarGeneralQuality, 1, 0, 1, 3);

    CheckBoxGeneralVBR = codecs::Named(new QCheckBox(QStringLiteral("Use VBR"), page), "CheckBoxGeneralVBR");
    CheckBoxGeneralABR =
        codecs::Named(new QCheckBox(QStringLiteral("Use ABR at bitrate:"), page), "CheckBoxGeneralABR");
    TrackBarGeneralABRBitrate = trackBar(page, "TrackBarGeneralABRBitrate", 12, 256);
    TrackBarGeneralABRBitrate->setTickInterval(16);
    StaticTextGeneralABRBitrate = codecs::Named(new QLabel(page), "StaticTextGeneralABRBitrate");
    // Sized for the widest text, "256 kbps", so the row does not shift as the slider moves.
    StaticTextGeneralABRBitrate->setMinimumWidth(
        StaticTextGeneralABRBitrate->fontMetrics().horizontalAdvance(kbps(256)));
    auto* abrRow = new QHBoxLayout;
    abrRow->addWidget(CheckBoxGeneralABR);
    abrRow->addWidget(TrackBarGeneralABRBitrate, 1);
    abrRow->addWidget(StaticTextGeneralABRBitrate);

    auto* general = new QVBoxLayout(page);
    general->addLayout(bandRow);
    general->addWidget(GroupBoxGeneralBitrate);
    general->addWidget(GroupBoxGeneralQuality);
    general->addWidget(CheckBoxGeneralVBR);
    general->addLayout(abrRow);
    general->addStretch();

    // The labels follow their sliders through valueChanged. SetControls still sets them itself,
    // since the signal does not fire when a value is unchanged.
    connect(TrackBarGeneralBitrate, &QSlider::valueChanged, this,
            [this](int v) { StaticTextGeneralBitrate->setText(kbps(v)); });
    connect(TrackBarGeneralQuality, &QSlider::valueChanged, this,
            [this](int v) { StaticTextGeneralQuality->setNum(v); });
    connect(TrackBarGeneralABRBitrate, &QSlider::valueChanged, this,
            [this](int v) { StaticTextGeneralABRBitrate->setText(kbps(v)); });
    connect(CheckBoxGeneralIgnoreBitrate, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    // ABR carries VBR with it: checking ABR checks VBR, and unchecking ABR unchecks VBR. The VBR
    // handler below unchecks ABR when VBR goes off, so through clicks ABR is not left on without
    // VBR. Trace: VBR off sets ABR off; ABR's handler then sets VBR off again, which it already
    // is, so nothing more is emitted.
    connect(CheckBoxGeneralABR, &QCheckBox::toggled, this, [this](bool on) {
        CheckBoxGeneralVBR->setChecked(on);
        updateEnabled();
    });
    connect(CheckBoxGeneralVBR, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) CheckBoxGeneralABR->setChecked(false);
    });
}

void TDlgEncodeSpeex::buildExpert() {
    QWidget* page = TabSheetExpert;
    CheckBoxExpertVAD = codecs::Named(new QCheckBox(QStringLiteral("Enable Voice Activity Detection (VAD)"), page),
                                      "CheckBoxExpertVAD");
    CheckBoxExpertDTX = codecs::Named(
        new QCheckBox(QStringLiteral("Enable file-based discontinuous transmission (DTX)"), page), "CheckBoxExpertDTX");
    CheckBoxExpertEC =
        codecs::Named(new QCheckBox(QStringLiteral("Set encoding complexity"), page), "CheckBoxExpertEC");
    TrackBarExpertEC = trackBar(page, "TrackBarExpertEC", 0, 10);
    TrackBarExpertEC->setTickInterval(1);
    StaticTextExpertEC = codecs::Named(new QLabel(page), "StaticTextExpertEC");
    CheckBoxExpertFrames =
        codecs::Named(new QCheckBox(QStringLiteral("Number of frames per Ogg packet"), page), "CheckBoxExpertFrames");
    TrackBarExpertFrames = trackBar(page, "TrackBarExpertFrames", 1, 10);
    TrackBarExpertFrames->setTickInterval(1);
    StaticTextExpertFrames = codecs::Named(new QLabel(page), "StaticTextExpertFrames");
    // Indents each slider 20 pixels under its switch and keeps 24 pixels for the number beside it.
    auto barRow = [](QSlider* bar, QLabel* number) {
        auto* row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(bar, 1);
        number->setMinimumWidth(24);
        row->addWidget(number);
        return row;
    };
    auto* expert = new QVBoxLayout(page);
    expert->addWidget(CheckBoxExpertVAD);
    expert->addWidget(CheckBoxExpertDTX);
    expert->addWidget(CheckBoxExpertEC);
    expert->addLayout(barRow(TrackBarExpertEC, StaticTextExpertEC));
    expert->addWidget(CheckBoxExpertFrames);
    expert->addLayout(barRow(TrackBarExpertFrames, StaticTextExpertFrames));
    expert->addStretch();
    connect(TrackBarExpertEC, &QSlider::valueChanged, this, [this](int v) { StaticTextExpertEC->setNum(v); });
    connect(TrackBarExpertFrames, &QSlider::valueChanged, this, [this](int v) { StaticTextExpertFrames->setNum(v); });
    connect(CheckBoxExpertEC, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(CheckBoxExpertFrames, &QCheckBox::toggled, this, [this] { updateEnabled(); });
}

void TDlgEncodeSpeex::translate() {
    codecs::TranslateCodecOptionsSide(*this, {PresetManagerPro, ButtonOK, ButtonCancel, ButtonHelp},
                                      QStringLiteral("Speex 编码选项"));
    // Tab indexes 0..2 follow the order the pages were added: General, Expert Settings, Tag.
    PageControl->setTabText(0, QStringLiteral("质量设置"));
    PageControl->setTabText(1, QStringLiteral("高级设置"));
    PageControl->setTabText(2, QStringLiteral("标记"));
    LabelGeneralBandwidth->setText(QStringLiteral("带宽："));
    GroupBoxGeneralBitrate->setTitle(QStringLiteral("比特率"));
    CheckBoxGeneralIgnoreBitrate->setText(QStringLiteral("自动选择"));
    LabelGeneralWorse->setText(QStringLiteral("质量差"));
    LabelGeneralQualityWorse->setText(QStringLiteral("质量差"));
    LabelGeneralBetter->setText(QStringLiteral("质量好"));
    LabelGeneralQualityBetter->setText(QStringLiteral("质量好"));
    LabelGeneralSmaller->setText(QStringLiteral("较小文件"));
    LabelGeneralBigger->setText(QStringLiteral("较大文件"));
    GroupBoxGeneralQuality->setTitle(QStringLiteral("编码质量"));
    CheckBoxGeneralVBR->setText(QStringLiteral("动态比特率(VBR)"));
    CheckBoxGeneralABR->setText(QStringLiteral("平均比特率(ABR)"));
    const QString bands[] = {QStringLiteral("窄带编码(8 kHz)"), QStringLiteral("宽带编码(16 kHz)"),
                             QStringLiteral("超宽带编码(32 kHz)"), QStringLiteral("按本来采样频率编码")};
    // Four texts in the order the items were added in buildGeneral, so each Band value keeps its
    // meaning.
    for (int i = 0; i < 4; ++i) ComboBoxGeneralBandWidth->setItemText(i, bands[i]);
    CheckBoxExpertVAD->setText(QStringLiteral("使用语音活动检测(VAD)"));
    CheckBoxExpertDTX->setText(QStringLiteral("使用基于文件的不连续转换(DTX)"));
    CheckBoxExpertEC->setText(QStringLiteral("设置编码复杂程度："));
    CheckBoxExpertFrames->setText(QStringLiteral("每Ogg包内含的帧数："));
}

// The bitrate slider is enabled only while Auto is off, the ABR slider only with ABR, and the
// complexity and frames sliders only with their boxes. ReadControls reads disabled sliders too, so
// their values are still stored.
void TDlgEncodeSpeex::updateEnabled() {
    const bool bitrate = !CheckBoxGeneralIgnoreBitrate->isChecked();
    TrackBarGeneralBitrate->setEnabled(bitrate);
    StaticTextGeneralBitrate->setEnabled(bitrate);
    TrackBarGeneralABRBitrate->setEnabled(CheckBoxGeneralABR->isChecked());
    StaticTextGeneralABRBitrate->setEnabled(CheckBoxGeneralABR->isChecked());
    TrackBarExpertEC->setEnabled(CheckBoxExpertEC->isChecked());
    StaticTextExpertEC->setEnabled(CheckBoxExpertEC->isChecked());
    TrackBarExpertFrames->setEnabled(CheckBoxExpertFrames->isChecked());
    StaticTextExpertFrames->setEnabled(CheckBoxExpertFrames->isChecked());
}

void TDlgEncodeSpeex::SetControls(const TSpeexEncodeOptions& o) {
    {
        // The values as stored, without the coupling between the switches.
        const QSignalBlocker vbr(CheckBoxGeneralVBR), abr(CheckBoxGeneralABR);
        CheckBoxGeneralVBR->setChecked(o.VBR);
        CheckBoxGeneralABR->setChecked(o.ABR);
    }
    // Clamped so that a Band outside 0..3 still selects an item.
    ComboBoxGeneralBandWidth->setCurrentIndex(std::clamp(o.Band, 0, 3));
    CheckBoxGeneralIgnoreBitrate->setChecked(o.IgnoreBitrate);
    // The slider clamps the value to its range, and the label takes the slider's value rather than
    // the record's, so it shows what will be read back.
    TrackBarGeneralBitrate->setValue(o.Bitrate);
    StaticTextGeneralBitrate->setText(kbps(TrackBarGeneralBitrate->value()));
    TrackBarGeneralQuality->setValue(o.Quality);
    StaticTextGeneralQuality->setNum(TrackBarGeneralQuality->value());
    TrackBarGeneralABRBitrate->setValue(o.ABRBitrate);
    StaticTextGeneralABRBitrate->setText(kbps(TrackBarGeneralABRBitrate->value()));
    CheckBoxExpertVAD->setChecked(o.VAD);
    CheckBoxExpertDTX->setChecked(o.DTX);
    // These setChecked calls emit toggled, and so run updateEnabled, only when a state changes.
    // The call at the end covers the states that did not change.
    CheckBoxExpertEC->setChecked(o.EnableComplexity);
    TrackBarExpertEC->setValue(o.Complexity);
    StaticTextExpertEC->setNum(TrackBarExpertEC->value());
    CheckBoxExpertFrames->setChecked(o.EnableFrames);
    TrackBarExpertFrames->setValue(o.Frames);
    StaticTextExpertFrames->setNum(TrackBarExpertFrames->value());
    TagPage->SetControls(o.UseTag, o.Tag);
    updateEnabled();
}

void TDlgEncodeSpeex::ReadControls(TSpeexEncodeOptions& o) const {
    // The combo index is the Band value directly.
    o.Band = ComboBoxGeneralBandWidth->currentIndex();
    o.Quality = TrackBarGeneralQuality->value();
    o.IgnoreBitrate = CheckBoxGeneralIgnoreBitrate->isChecked();
    o.Bitrate = TrackBarGeneralBitrate->value();
    o.VBR = CheckBoxGeneralVBR->isChecked();
    // VBR and ABR are read as shown. A stored record may have been shown with ABR on and VBR off,
    // since SetControls blocks the coupling, and then it is read back unchanged.
    o.ABR = CheckBoxGeneralABR->isChecked();
    o.ABRBitrate = TrackBarGeneralABRBitrate->value();
    o.VAD = CheckBoxExpertVAD->isChecked();
    o.DTX = CheckBoxExpertDTX->isChecked();
    o.EnableComplexity = CheckBoxExpertEC->isChecked();
    o.Complexity = TrackBarExpertEC->value();
    o.EnableFrames = CheckBoxExpertFrames->isChecked();
    o.Frames = TrackBarExpertFrames->value();
    o.UseTag = TagPage->UseTag();
    // With tags off, o.Tag keeps what it held, so the texts from the last use survive in the
    // stored values.
    if (o.UseTag) TagPage->ReadTexts(o.Tag);
}

// Saves the controls as they stand as a new preset.
void TDlgEncodeSpeex::addPresetValues() {
    TSpeexEncodeOptions now;
    ReadControls(now);
    writeOptions(now, codecs::NewPresetWriter(*PresetManagerPro));
}

// Starts from the controls' current values, lays the clicked preset over them, then shows the
// result.
void TDlgEncodeSpeex::presetClicked() {
    TSpeexEncodeOptions chosen;
    ReadControls(chosen);
    readOptions(chosen, codecs::ClickedPresetReader(*PresetManagerPro));
    SetControls(chosen);
}

// Options is captured by reference. The last-used values are read into it, shown, read back from
// the controls, and written out.
bool TDlgEncodeSpeex::Execute(TSpeexEncodeOptions& options, const QString& iniFile) {
    return codecs::ExecuteWithPresets(*this, *PresetManagerPro, iniFile, kSection,
                                      {.ReadLastUsed = [&](const codecs::TPresetReader& r) { readOptions(options, r); },
                                       .SetControls = [&] { SetControls(options); },
                                       .ReadControls = [&] { ReadControls(options); },
                                       .Write = [&](const codecs::TPresetWriter& w) { writeOptions(options, w); }});
}

} // namespace velmor::pellinor
