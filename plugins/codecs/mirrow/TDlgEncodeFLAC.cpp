/*
 * Builds the FLAC save options dialog in code, moves TFLACEncodeOptions to and from its controls,
 * and stores those options as preset positions 1..15. The constructor lays out the General page
 * and the tag page, then takes the preset manager and the OK, Cancel and Help buttons from
 * BuildCodecOptionsSide. Execute gives ExecuteWithPresets four callbacks: read the last-used
 * values, fill the controls, read the controls back, and write the values. writeOptions and
 * readOptions must keep the same order, because a preset is read back by position. The precision
 * slider is enabled only while the manual radio button is checked.
 */
#include "TDlgEncodeFLAC.h"

#include "CodecLanguage.h"
#include "CodecOptionsSide.h"
#include "CodecPresets.h"
#include "CodecWidgets.h"
#include "THyperLink.h"
#include "TPresetManagerPro.h"
#include "TTagPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmor::mirrow {

namespace {

// The section of the options file that ExecuteWithPresets reads and writes for this dialog.
const QString kSection = QStringLiteral("Encode");
const QString kFlacHome = QStringLiteral("https://xiph.org/flac/");

// Sets a tick at every step and a page step of 1, so each click moves exactly one level. The range
// is inclusive: 0..8 gives nine positions.
QSlider* trackBar(QWidget* parent, const char* name, int min, int max) {
    auto* bar = codecs::Named(new QSlider(Qt::Horizontal, parent), name);
    bar->setRange(min, max);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    bar->setPageStep(1);
    return bar;
}

} // namespace

TDlgEncodeFLAC::TDlgEncodeFLAC(Prompts& prompts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgEncodeFLAC"));
    setWindowTitle(QStringLiteral("FLAC Options"));
    PageControl = codecs::Named(new QTabWidget(this), "PageControl");
    TabSheetGeneral = codecs::AddPage(PageControl, "TabSheetGeneral", QStringLiteral("General"));
    TabSheetTag = codecs::AddPage(PageControl, "TabSheetTag", QStringLiteral("Tag"));

    // General page.
    GroupBoxLevel = codecs::Named(new QGroupBox(QStringLiteral("Encoding Level"), TabSheetGeneral), "GroupBoxLevel");
    // The range matches the clamp in readOptions. The value becomes flac's level flag, so level 8
    // gives "-8".
    TrackBarLevel = trackBar(GroupBoxLevel, "TrackBarLevel", 0, 8);
    TrackBarLevel->setToolTip(QStringLiteral("Choose encode level here. Bigger number\r\nmay generate smaller file, "
                                             "but the encoding\r\nspeed will be slower."));
    // This label starts empty. SetControls or the valueChanged connection writes the number into
    // it.
    StaticTextLevel = codecs::Named(new QLabel(GroupBoxLevel), "StaticTextLevel");
    LabelFasterSpeed = codecs::Named(new QLabel(QStringLiteral("faster speed"), GroupBoxLevel), "LabelFasterSpeed");
    LabelBiggerFile = codecs::Named(new QLabel(QStringLiteral("bigger file"), GroupBoxLevel), "LabelBiggerFile");
    LabelSlowerSpeed = codecs::Named(new QLabel(QStringLiteral("slower speed"), GroupBoxLevel), "LabelSlowerSpeed");
    LabelSmallerFile = codecs::Named(new QLabel(QStringLiteral("smaller file"), GroupBoxLevel), "LabelSmallerFile");
    // The speed labels sit at both ends of row 0 with the level number in the middle. The slider
    // spans all three columns of row 1, and the file-size labels go under its ends.
    auto* levelGrid = new QGridLayout(GroupBoxLevel);
    levelGrid->addWidget(LabelFasterSpeed, 0, 0);
    levelGrid->addWidget(StaticTextLevel, 0, 1, Qt::AlignHCenter);
    levelGrid->addWidget(LabelSlowerSpeed, 0, 2, Qt::AlignRight);
    levelGrid->addWidget(TrackBarLevel, 1, 0, 1, 3);
    levelGrid->addWidget(LabelBiggerFile, 2, 0);
    levelGrid->addWidget(LabelSmallerFile, 2, 2, Qt::AlignRight);

    GroupBoxOptions = codecs::Named(new QGroupBox(QStringLiteral("Options"), TabSheetGeneral), "GroupBoxOptions");
    CheckBoxVerifyOutput =
        codecs::Named(new QCheckBox(QStringLiteral("Verify Output"), GroupBoxOptions), "CheckBoxVerifyOutput");
    CheckBoxVerifyOutput->setToolTip(QStringLiteral(
        "Verify a correct encoding by decoding \r\nthe output in parallel and comparing \r\nto the original."));
    CheckBoxLAX = codecs::Named(new QCheckBox(QStringLiteral("LAX"), GroupBoxOptions), "CheckBoxLAX");
    CheckBoxLAX->setToolTip(QStringLiteral("Allow encoder to generate non-Subset files."));
    RadioGroupLPCP = codecs::Named(
        new QGroupBox(QStringLiteral("Linear-Predictor Coefficient Precision"), GroupBoxOptions), "RadioGroupLPCP");
    RadioGroupLPCP->setToolTip(QStringLiteral("Quantization may generate smaller file, but the encoding speed will "
                                              "become very slow.\r\nBy default, we should let the encoder to choose "
                                              "it."));
    // The QButtonGroup makes the three radios exclusive. Their ids 0..2 match the RadioLPCP
    // indexes.
    auto* radios = new QButtonGroup(RadioGroupLPCP);
    auto* radioLayout = new QVBoxLayout(RadioGroupLPCP);
    // Index order matters to SetControls and ReadControls: 0 is quantization search, 1 is chosen
    // by the encoder, 2 is manual.
    const char* items[] = {"Quantization Search (Very slow!)", "Decide by Encoder (Default)", "Manualy Specify"};
    for (int i = 0; i < 3; ++i) {
        RadioLPCP[i] = new QRadioButton(QString::fromUtf8(items[i]), RadioGroupLPCP);
        // Object names RadioGroupLPCP0..2 are how the radios are found by name.
        RadioLPCP[i]->setObjectName(QStringLiteral("RadioGroupLPCP%1").arg(i));
        radios->addButton(RadioLPCP[i], i);
        radioLayout->addWidget(RadioLPCP[i]);
    }
    // The range 5..10 matches the clamp on LPCPrecision in readOptions.
    TrackBarLPCP = trackBar(RadioGroupLPCP, "TrackBarLPCP", 5, 10);
    StaticTextLPCP = codecs::Named(new QLabel(RadioGroupLPCP), "StaticTextLPCP");
    auto* lpcpRow = new QHBoxLayout;
    lpcpRow->addWidget(TrackBarLPCP);
    lpcpRow->addWidget(StaticTextLPCP);
    radioLayout->addLayout(lpcpRow);
    auto* optionsLayout = new QVBoxLayout(GroupBoxOptions);
    optionsLayout->addWidget(CheckBoxVerifyOutput);
    optionsLayout->addWidget(CheckBoxLAX);
    optionsLayout->addWidget(RadioGroupLPCP);
    auto* general = new QVBoxLayout(TabSheetGeneral);
    general->addWidget(GroupBoxLevel);
    general->addWidget(GroupBoxOptions);

    // The tag page holds the tag edits and the Use Tag box. SetControls and ReadControls reach
    // them only through TagPage.
    TagPage = new codecs::TTagPage(TabSheetTag, {});

    // Presets, buttons, link.
    HyperLinkFLAC = codecs::Named(new THyperLink(QStringLiteral("FLAC is under GPL."), this), "HyperLinkFLAC");
    HyperLinkFLAC->setUrl(kFlacHome);
    // Builds the preset manager and the OK, Cancel and Help buttons around PageControl and the
    // link. The pointers are kept for translate and Execute.
    const codecs::TCodecOptionsSide side = codecs::BuildCodecOptionsSide(*this, prompts, PageControl, HyperLinkFLAC);
    PresetManagerPro = side.Presets;
    ButtonOK = side.OK;
    ButtonCancel = side.Cancel;
    ButtonHelp = side.Help;

    connect(TrackBarLevel, &QSlider::valueChanged, this, [this](int v) { StaticTextLevel->setNum(v); });
    connect(TrackBarLPCP, &QSlider::valueChanged, this, [this](int v) { StaticTextLPCP->setNum(v); });
    // idToggled fires both for the radio being unchecked and for the one being checked.
    // precisionChanged reads only RadioLPCP[2], so every signal leaves the slider in the right
    // state.
    connect(radios, &QButtonGroup::idToggled, this, [this](int, bool) { precisionChanged(); });
    // The Add button stores the current controls as a new preset. Clicking a list entry loads that
    // preset into the controls.
    PresetManagerPro->setButtonAddOnClick([this](TPresetManagerPro&) { addPresetValues(); });
    PresetManagerPro->setListBoxOnClick([this](TPresetManagerPro&) { presetClicked(); });
    // Runs last because it also rewrites the texts of the side controls, which exist only after
    // BuildCodecOptionsSide.
    if (codecs::UseChinese()) translate();
}

// The LAX check box keeps its English caption; only its tooltip is replaced. The link text is left
// as it is.
void TDlgEncodeFLAC::translate() {
    codecs::TranslateCodecOptionsSide(*this, {PresetManagerPro, ButtonOK, ButtonCancel, ButtonHelp},
                                      QStringLiteral("FLAC 编码选项"));
    // Tab 0 is General and tab 1 is Tag, in the order AddPage created them.
    PageControl->setTabText(0, QStringLiteral("质量设置"));
    PageControl->setTabText(1, QStringLiteral("标记"));
    GroupBoxLevel->setTitle(QStringLiteral("编码质量水平"));
    LabelFasterSpeed->setText(QStringLiteral("较快速度"));
    LabelBiggerFile->setText(QStringLiteral("较大文件"));
    LabelSlowerSpeed->setText(QStringLiteral("较慢速度"));
    LabelSmallerFile->setText(QStringLiteral("较小文件"));
    GroupBoxOptions->setTitle(QStringLiteral("选项"));
    CheckBoxVerifyOutput->setText(QStringLiteral("校验输出"));
    RadioGroupLPCP->setTitle(QStringLiteral("线性预测系数精度"));
    RadioLPCP[0]->setText(QStringLiteral("量化搜索（非常慢！）"));
    RadioLPCP[1]->setText(QStringLiteral("由编码器确定（默认设置）"));
    RadioLPCP[2]->setText(QStringLiteral("自行选择"));
    TrackBarLevel->setToolTip(QStringLiteral("选择编码质量水平，默认值是5，较高的数值可能会\r\n"
                                             "生成较小的文件，但相应地编码的时间会延长。"));
    CheckBoxVerifyOutput->setToolTip(QStringLiteral("在编码的同时检查编码的内容是否能正确地还原。\r\n"
                                                    "该选项会延长编码的时间。"));
    CheckBoxLAX->setToolTip(QStringLiteral("允许编码器生成非子集的文件，结果是编码得到文\r\n件会变大。"));
    RadioGroupLPCP->setToolTip(QStringLiteral("调解编码器线性预测的精度。量化搜索是非常慢的\r\n"
                                              "方式，但通常可以得到最好的压缩效果。一般情况\r\n"
                                              "下可以选择由编码器确定。"));
}

void TDlgEncodeFLAC::precisionChanged() { TrackBarLPCP->setEnabled(RadioLPCP[2]->isChecked()); }

// Each number label is written from the slider after setValue. setValue emits nothing when the
// value is unchanged, and it clamps out-of-range values, so the label shows what the slider really
// holds.
void TDlgEncodeFLAC::SetControls(const TFLACEncodeOptions& o) {
    TrackBarLevel->setValue(o.Level);
    StaticTextLevel->setNum(TrackBarLevel->value());
    CheckBoxVerifyOutput->setChecked(o.VerifyOutput);
    CheckBoxLAX->setChecked(o.Lax);
    // Quantization search wins over everything, and manual applies only while DecideByEncoder is
    // off. Every other mix falls to 1: {false,false,false} gives 1, {false,true,true} gives 1, and
    // {true,false,true} gives 0.
    const int item = o.QuantizationSearch ? 0 : (o.ManualPrecision && !o.DecideByEncoder) ? 2 : 1;
    RadioLPCP[item]->setChecked(true);
    TrackBarLPCP->setValue(o.LPCPrecision);
    StaticTextLPCP->setNum(TrackBarLPCP->value());
    // Called directly because checking a radio that is already checked emits no toggle, which
    // would leave the slider's enabled state stale.
    precisionChanged();
    TagPage->SetControls(o.UseTag, o.Tag);
}

void TDlgEncodeFLAC::ReadControls(TFLACEncodeOptions& o) const {
    o.Level = TrackBarLevel->value();
    o.VerifyOutput = CheckBoxVerifyOutput->isChecked();
    o.Lax = CheckBoxLAX->isChecked();
    // Each flag comes from its own radio in an exclusive group, so exactly one of the three is
    // true afterwards.
    o.QuantizationSearch = RadioLPCP[0]->isChecked();
    o.DecideByEncoder = RadioLPCP[1]->isChecked();
    o.ManualPrecision = RadioLPCP[2]->isChecked();
    o.LPCPrecision = TrackBarLPCP->value();
    o.UseTag = TagPage->UseTag();
    // While Use Tag is off, o.Tag keeps whatever it held before, and the edit texts are ignored.
    if (o.UseTag) TagPage->ReadTexts(o.Tag);
}

// Positions 1..15 of a preset and of the last-used values.
namespace {

// Positions follow the call order: 1 level, 2..6 the flags, 7 precision, 8 use tag, then 9..15 the
// tag texts in kTagTextOrder.
void writeOptions(const TFLACEncodeOptions& o, const codecs::TPresetWriter& w) {
    w.Value(QString::number(o.Level));
    w.Flag(o.VerifyOutput);
    w.Flag(o.Lax);
    w.Flag(o.QuantizationSearch);
    w.Flag(o.DecideByEncoder);
    w.Flag(o.ManualPrecision);
    w.Value(QString::number(o.LPCPrecision));
    w.Flag(o.UseTag);
    for (auto field : codecs::kTagTextOrder) w.Value(QString::fromStdString(o.Tag.*field));
}

void readOptions(TFLACEncodeOptions& o, const codecs::TPresetReader& r) {
    // A default-constructed record supplies the fallbacks for each position: level 5, precision 5,
    // Use Tag on, and the other flags off.
    const TFLACEncodeOptions d;
    r.Integer(1, o.Level, d.Level);
    // A stored level of 12 becomes 8, and a precision of 3 becomes 5, so the sliders never receive
    // a value outside their ranges.
    o.Level = std::clamp(o.Level, 0, 8);
    r.Flag(2, o.VerifyOutput, d.VerifyOutput);
    r.Flag(3, o.Lax, d.Lax);
    r.Flag(4, o.QuantizationSearch, d.QuantizationSearch);
    r.Flag(5, o.DecideByEncoder, d.DecideByEncoder);
    r.Flag(6, o.ManualPrecision, d.ManualPrecision);
    r.Integer(7, o.LPCPrecision, d.LPCPrecision);
    o.LPCPrecision = std::clamp(o.LPCPrecision, 5, 10);
    r.Flag(8, o.UseTag, d.UseTag);
    int position = 9;
    // Tag texts get no fallback; each position's text is assigned as it is read.
    for (auto field : codecs::kTagTextOrder) o.Tag.*field = r.Value(position++).toStdString();
}

} // namespace

// Reads the current controls into a fresh record. With Use Tag off, its tag texts stay empty and
// are written that way.
void TDlgEncodeFLAC::addPresetValues() {
    TFLACEncodeOptions now;
    ReadControls(now);
    writeOptions(now, codecs::NewPresetWriter(*PresetManagerPro));
}

// Starts from the controls' current values, lets the clicked preset's positions overwrite them
// through readOptions, and then shows the result.
void TDlgEncodeFLAC::presetClicked() {
    TFLACEncodeOptions chosen;
    ReadControls(chosen);
    readOptions(chosen, codecs::ClickedPresetReader(*PresetManagerPro));
    SetControls(chosen);
}

bool TDlgEncodeFLAC::Execute(TFLACEncodeOptions& options, const std::array<bool, codecs::kTagLists.size()>& taken,
                             const QString& iniFile) {
    // The snapshot is taken before readOptions overwrites options.Tag. KeepTakenTags then puts
    // back the fields the save took from the document.
    const TTag fromDocument = options.Tag;
    // Returns ExecuteWithPresets's answer: true on OK, false on Cancel.
    return codecs::ExecuteWithPresets(*this, *PresetManagerPro, iniFile, kSection,
                                      {.ReadLastUsed =
                                           [&](const codecs::TPresetReader& r) {
                                               readOptions(options, r);
                                               codecs::KeepTakenTags(options.Tag, fromDocument, taken);
                                           },
                                       .SetControls = [&] { SetControls(options); },
                                       .ReadControls = [&] { ReadControls(options); },
                                       .Write = [&](const codecs::TPresetWriter& w) { writeOptions(options, w); }});
}

} // namespace velmor::mirrow
