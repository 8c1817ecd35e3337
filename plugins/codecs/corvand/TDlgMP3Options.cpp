/*
 * Builds and runs the MP3 encode options dialog: four tabs of LAME settings and an ID3v1 tag tab,
 * beside the shared preset list and OK, Cancel and Help buttons. SetControls copies a TMP3Settings
 * into the widgets and ReadControls copies them back. The bitrate sliders hold 1-based positions
 * into kBitrates, the mode combo carries mode codes as item data, and the tag page trades texts
 * with the settings through kTagFields. The toggle handlers keep dependent widgets enabled only
 * while their switches allow, and SetControls calls them itself after loading. Execute hands
 * loading, showing and saving to the shared preset runner, and tag fields the document already
 * supplies keep the document's values.
 */
#include "TDlgMP3Options.h"

#include "CodecLanguage.h"
#include "CodecOptionsSide.h"
#include "CodecPresets.h"
#include "CodecWidgets.h"
#include "THyperLink.h"
#include "TPresetManagerPro.h"
#include "TTagPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <charconv>

namespace velmor::corvand {

namespace {

// Ini section under which Execute reads and writes the last-used values and presets.
const QString kSection = QStringLiteral("MP3");
// Target of the LAME hyperlink shown beside the tabs.
const QString kLameHome = QStringLiteral("https://lame.sourceforge.io/");
// A stored rate that is none of the bars' shows as the default 128 kbit/s (the maximum: 320 kbit/s).
constexpr int kDefaultPosition = 12, kMaxPosition = 17;

// Both bitrate sliders come from here, so their positions map the same way: position p stands for
// kBitrates[p - 1].
QSlider* bitrateBar(QWidget* parent, const char* name) {
    auto* bar = codecs::Named(new QSlider(Qt::Horizontal, parent), name);
    // One slider step per kBitrates entry, starting at 1, so 0 is never a valid position and p - 1
    // is always a valid index.
    bar->setRange(1, int(kBitrates.size()));
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    // A page step of 1 makes a click on the groove move one entry, like the arrow keys.
    bar->setPageStep(1);
    return bar;
}

// Linear search for the 1-based slider position of a stored bitrate. If the rate matches the third
// entry, the result is 3. A rate that matches no entry, such as a hand-edited ini value, yields
// the fallback.
int positionOf(int bitrate, int fallback) {
    for (size_t i = 0; i < kBitrates.size(); ++i)
        if (kBitrates[i] == bitrate) return int(i) + 1;
    return fallback;
}

// The ID3 v1 texts and the document's tag fields they stand for.
const std::pair<std::string TID3V1Tag::*, std::string codecs::TTag::*> kTagFields[] = {
    {&TID3V1Tag::Artist, &codecs::TTag::Artist}, {&TID3V1Tag::Album, &codecs::TTag::Album},
    {&TID3V1Tag::Title, &codecs::TTag::Title},   {&TID3V1Tag::Track, &codecs::TTag::Track},
    {&TID3V1Tag::Year, &codecs::TTag::Year},     {&TID3V1Tag::Comment, &codecs::TTag::Comment}};

// A filter edit's number: >= 0, "," or "." as decimal separator.
bool filterValue(const QString& text, double& value) {
    // Surrounding blanks are dropped before parsing, so " 22.05 " is accepted.
    QString t = text.trimmed();
    // A comma is turned into a dot, so "22,05" reads as 22.05 whatever the system locale is.
    t.replace(',', '.');
    const std::string s = t.toStdString();
    double v = 0;
    // std::from_chars does not depend on the locale and accepts no leading '+', so "+5" fails.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed. "22.05" gives 22.05, while "22.05k" stops before the 'k'
    // and fails, and "-1" parses but fails the v < 0 test. On failure, value keeps what it held
    // before.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 0) return false;
    // The output is written only on success, which lets ReadControls keep the old stored number
    // when an edit holds bad text.
    value = v;
    return true;
}

// Up to 15 significant digits in the shorter of fixed or exponent form, so 22.05 shows as "22.05"
// and not as "22.050000".
QString numberText(double value) { return QString::number(value, 'g', 15); }

} // namespace

// FBits and FChannels describe the source audio. FBits decides whether the 8-bit warning is shown,
// and FChannels decides which modes SetControls offers.
TDlgMP3Options::TDlgMP3Options(Prompts& prompts, int bitsPerSample, int channels, QWidget* parent)
    : QDialog(parent), FPrompts(prompts), FBits(bitsPerSample), FChannels(channels) {
    setObjectName(QStringLiteral("DlgMP3Options"));
    setWindowTitle(QStringLiteral("MP3 Encode Options"));
    PageControl = codecs::Named(new QTabWidget(this), "PageControl");
    // Pages are added in a fixed order, and translate relies on that order when it renames tabs 0
    // to 4.
    TabSheetGeneral = codecs::AddPage(PageControl, "TabSheetGeneral", QStringLiteral("General"));
    TabSheetVBR = codecs::AddPage(PageControl, "TabSheetVBR", QStringLiteral("VBR"));
    TabSheetExpert = codecs::AddPage(PageControl, "TabSheetExpert", QStringLiteral("Expert"));
    TabSheetAudioProcessing =
        codecs::AddPage(PageControl, "TabSheetAudioProcessing", QStringLiteral("Audio Processing"));
    TabSheetID3Tag = codecs::AddPage(PageControl, "TabSheetID3Tag", QStringLiteral("ID3 Tag"));
    // Each build function creates the widgets of its page. All of them must exist before translate
    // and SetControls touch them.
    buildGeneral();
    buildVBR();
    buildExpert();
    buildAudioProcessing();
    // The tag page builds its own controls inside the last tab, with only ID3v1 enabled.
    TagPage = new codecs::TTagPage(TabSheetID3Tag, {.Id3v1 = true});

    BE_VERSION version{};
    // The encoder library fills in its version, which is printed as major.minor in the link text.
    beVersion(&version);
    HyperLinkLAME = codecs::Named(new THyperLink(QStringLiteral("Power By LAME %1.%2 under LGPL")
                                                     .arg(version.byDLLMajorVersion)
                                                     .arg(version.byDLLMinorVersion),
                                                 this),
                                  "HyperLinkLAME");
    HyperLinkLAME->setUrl(kLameHome);
    // The shared side panel returns the preset manager and the three buttons it created, and they
    // are kept as members for translate and Execute.
    const codecs::TCodecOptionsSide side = codecs::BuildCodecOptionsSide(*this, prompts, PageControl, HyperLinkLAME);
    PresetManagerPro = side.Presets;
    ButtonOK = side.OK;
    ButtonCancel = side.Cancel;
    ButtonHelp = side.Help;

    // Adding a preset stores the values on screen, and clicking a preset loads it into the
    // controls.
    PresetManagerPro->setButtonAddOnClick([this](TPresetManagerPro&) { addPresetValues(); });
    PresetManagerPro->setListBoxOnClick([this](TPresetManagerPro&) { presetClicked(); });
    PageControl->setCurrentIndex(0);
    // translate runs only after every page exists, because it rewrites texts across all of them.
    if (codecs::UseChinese()) translate();
    // This check comes after translate, because translate sets the warning text. For 16-bit input
    // the label is emptied, and any other sample size gets the warning in bold red.
    if (FBits == 16) {
        Label8BitWarn->clear();
    } else {
        QFont bold = Label8BitWarn->font();
        bold.setBold(true);
        Label8BitWarn->setFont(bold);
        Label8BitWarn->setStyleSheet(QStringLiteral("color: red"));
    }
}

// Lays out the General tab: the bitrate slider framed by quality and size labels, then mode,
// optimization, CRC and the three header flags in a 2x2 grid, then the 8-bit warning.
void TDlgMP3Options::buildGeneral() {
    QWidget* page = TabSheetGeneral;
    GroupBoxBitrate = codecs::Named(new QGroupBox(QStringLiteral("Bitrate"), page), "GroupBoxBitrate");
    TrackBarBitrate = bitrateBar(GroupBoxBitrate, "TrackBarBitrate");
    TrackBarBitrate->setToolTip(
        QStringLiteral("Choose bitrate for encoding.\r\nIt affects the quality and size\r\nof the file."));
    LabelBitrate = codecs::Named(new QLabel(GroupBoxBitrate), "LabelBitrate");
    LabelQualityLow = codecs::Named(new QLabel(QStringLiteral("poor quality"), GroupBoxBitrate), "LabelQualityLow");
    LabelQualityHigh = codecs::Named(new QLabel(QStringLiteral("good quality"), GroupBoxBitrate), "LabelQualityHigh");
    LabelFileSmall = codecs::Named(new QLabel(QStringLiteral("small file"), GroupBoxBitrate), "LabelFileSmall");
    LabelFileBig = codecs::Named(new QLabel(QStringLiteral("big file"), GroupBoxBitrate), "LabelFileBig");
    // Row 0 holds the quality ends with the current rate centred, row 1 is the slider across all
    // three columns, and row 2 holds the file-size ends.
    auto* grid = new QGridLayout(GroupBoxBitrate);
    grid->addWidget(LabelQualityLow, 0, 0);
    grid->addWidget(LabelBitrate, 0, 1, Qt::AlignHCenter);
    grid->addWidget(LabelQualityHigh, 0, 2, Qt::AlignRight);
    grid->addWidget(TrackBarBitrate, 1, 0, 1, 3);
    grid->addWidget(LabelFileSmall, 2, 0);
    grid->addWidget(LabelFileBig, 2, 2, Qt::AlignRight);

    GroupBoxMode = codecs::Named(new QGroupBox(QStringLiteral("Mode"), page), "GroupBoxMode");
    // The mode combo stays empty here; SetControls fills it according to the channel count.
    ComboBoxMode = codecs::Named(new QComboBox(GroupBoxMode), "ComboBoxMode");
    ComboBoxMode->setToolTip(QStringLiteral("Choose channel encoding mode.\r\nUsually Joint Stereo is better."));
    (new QVBoxLayout(GroupBoxMode))->addWidget(ComboBoxMode);
    GroupBoxOptions = codecs::Named(new QGroupBox(QStringLiteral("Options"), page), "GroupBoxOptions");
    CheckBoxCRC = codecs::Named(new QCheckBox(QStringLiteral("Include CRC-Checksums"), GroupBoxOptions), "CheckBoxCRC");
    CheckBoxCRC->setToolTip(QStringLiteral("Turns on CRC error protection, but bigger file."));
    (new QVBoxLayout(GroupBoxOptions))->addWidget(CheckBoxCRC);
    GroupBox1 = codecs::Named(new QGroupBox(QStringLiteral("Optimization"), page), "GroupBox1");
    ComboBoxOptimization = codecs::Named(new QComboBox(GroupBox1), "ComboBoxOptimization");
    // The item order None, Speed, Quality, Voice is the index stored as Optimization and indexes
    // kLevels below.
    ComboBoxOptimization->addItems(
        {QStringLiteral("None"), QStringLiteral("Speed"), QStringLiteral("Quality"), QStringLiteral("Voice")});
    ComboBoxOptimization->setToolTip(QStringLiteral("Optimize the encoding process\r\nfor speed or quality."));
    (new QVBoxLayout(GroupBox1))->addWidget(ComboBoxOptimization);
    GroupBoxFlags = codecs::Named(new QGroupBox(QStringLiteral("Flags"), page), "GroupBoxFlags");
    CheckBoxOriginal = codecs::Named(new QCheckBox(QStringLiteral("Original"), GroupBoxFlags), "CheckBoxOriginal");
    CheckBoxOriginal->setToolTip(QStringLiteral("File is not a copy."));
    CheckBoxCopyright = codecs::Named(new QCheckBox(QStringLiteral("Copyright"), GroupBoxFlags), "CheckBoxCopyright");
    CheckBoxCopyright->setToolTip(QStringLiteral("File is copyrighted"));
    CheckBoxPrivate = codecs::Named(new QCheckBox(QStringLiteral("Private"), GroupBoxFlags), "CheckBoxPrivate");
    CheckBoxPrivate->setToolTip(QStringLiteral("File is private."));
    auto* flags = new QHBoxLayout(GroupBoxFlags);
    flags->addWidget(CheckBoxOriginal);
    flags->addWidget(CheckBoxCopyright);
    flags->addWidget(CheckBoxPrivate);
    Label8BitWarn =
        codecs::Named(new QLabel(QStringLiteral("Warning: Lame doesn't support 8 bit sound!"), page), "Label8BitWarn");

    auto* row = new QGridLayout;
    row->addWidget(GroupBoxMode, 0, 0);
    row->addWidget(GroupBox1, 0, 1);
    row->addWidget(GroupBoxOptions, 1, 0);
    row->addWidget(GroupBoxFlags, 1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBoxBitrate);
    layout->addLayout(row);
    layout->addWidget(Label8BitWarn);
    layout->addStretch();

    // The label text follows every slider move: position p shows kBitrates[p - 1], and the
    // language is checked at each change. This is why translate leaves LabelBitrate alone.
    connect(TrackBarBitrate, &QSlider::valueChanged, this, [this](int p) {
        LabelBitrate->setText(
            (codecs::UseChinese() ? QStringLiteral("选定比特率 %1 kbps") : QStringLiteral("Current bitrate: %1 kbit"))
                .arg(kBitrates[size_t(p - 1)]));
    });
    // Choosing an optimization presets the q level: None gives 5, Speed 7, Quality 2 and Voice 9.
    // Since the q-level items are 0 to 9, the item index equals the level. The connection is made
    // after addItems, so the index change that addItems causes cannot reach ComboBoxQLevel, which
    // is created later in buildExpert.
    connect(ComboBoxOptimization, &QComboBox::currentIndexChanged, this, [this](int i) {
        constexpr int kLevels[] = {5, 7, 2, 9};
        if (i >= 0 && i < 4) ComboBoxQLevel->setCurrentIndex(kLevels[i]);
    });
}

// Lays out the VBR tab. Every control except the VBR switch depends on it, and vbrChanged and
// abrChanged handle the enabling.
void TDlgMP3Options::buildVBR() {
    QWidget* page = TabSheetVBR;
    CheckBoxVBR = codecs::Named(new QCheckBox(QStringLiteral("Enable Variable Bitrate (VBR)"), page), "CheckBoxVBR");
    CheckBoxVBR->setToolTip(QStringLiteral(
        "Enabel VBR encoding in order to\r\ngain better quality. But the size of\r\nfile will be bigger."));
    GroupBoxVBRMaxBitrate =
        codecs::Named(new QGroupBox(QStringLiteral("Maximum VBR Bitrate"), page), "GroupBoxVBRMaxBitrate");
    TrackBarVbrMaxBitrate = bitrateBar(GroupBoxVBRMaxBitrate, "TrackBarVbrMaxBitrate");
    LabelVbrMaxBitrate =
        codecs::Named(new QLabel(QStringLiteral("Current bitrate:"), GroupBoxVBRMaxBitrate), "LabelVbrMaxBitrate");
    auto* maxLayout = new QVBoxLayout(GroupBoxVBRMaxBitrate);
    maxLayout->addWidget(LabelVbrMaxBitrate);
    maxLayout->addWidget(TrackBarVbrMaxBitrate);
    LabelVbrHelp =
        codecs::Named(new QLabel(QStringLiteral("The \"normal\" bitrate on the \"General\" tab specifies the "
                                                "minimum bitrate to be used for VBR."),
                                 page),
                      "LabelVbrHelp");
    LabelVbrHelp->setWordWrap(true);
    GroupBoxVBRQuality = codecs::Named(new QGroupBox(QStringLiteral("Quality"), page), "GroupBoxVBRQuality");
    SpinEditVBRQuality = codecs::Named(new QSpinBox(GroupBoxVBRQuality), "SpinEditVBRQuality");
    // VBR quality is 0 to 9, where 0 is the highest quality.
    SpinEditVBRQuality->setRange(0, 9);
    SpinEditVBRQuality->setToolTip(QStringLiteral("default is 4\r\n0 is highest quality"));
    (new QVBoxLayout(GroupBoxVBRQuality))->addWidget(SpinEditVBRQuality);
    CheckBoxVBRDisableTag =
        codecs::Named(new QCheckBox(QStringLiteral("Disable writing of the VBR Tag"), page), "CheckBoxVBRDisableTag");
    CheckBoxVBRDisableTag->setToolTip(
        QStringLiteral("This tag makes VBR aware players correctly seek and \r\ncompute playing times of VBR files."));
    CheckBoxVBRStrictMin =
        codecs::Named(new QCheckBox(QStringLiteral("VBR strict minimum bitrate"), page), "CheckBoxVBRStrictMin");
    CheckBoxVBRStrictMin->setToolTip(QStringLiteral(
        "The minimum bitrate will be ignored while processing \r\nsilence if this option is not specify."));
    CheckBoxVBRUseABR = codecs::Named(new QCheckBox(QStringLiteral("VBR Use ABR"), page), "CheckBoxVBRUseABR");
    CheckBoxVBRUseABR->setToolTip(QStringLiteral("uses Average BitRate encoding, a more safety VBR mode."));
    LabelABRTarget = codecs::Named(new QLabel(QStringLiteral("Target bitrate for ABR:"), page), "LabelABRTarget");
    SpinEditVBRABRTargetBitrate = codecs::Named(new QSpinBox(page), "SpinEditVBRABRTargetBitrate");
    // The ABR target is an unchecked kbit/s figure up to 999. It is not tied to the kBitrates
    // table.
    SpinEditVBRABRTargetBitrate->setRange(0, 999); // three digits
    SpinEditVBRABRTargetBitrate->setToolTip(QStringLiteral("Set an average bitrate for ABR mode."));

    auto* abr = new QHBoxLayout;
    abr->addWidget(LabelABRTarget);
    abr->addWidget(SpinEditVBRABRTargetBitrate);
    abr->addStretch();
    auto* middle = new QHBoxLayout;
    // The maximum-bitrate group gets twice the width of the quality group.
    middle->addWidget(GroupBoxVBRMaxBitrate, 2);
    middle->addWidget(GroupBoxVBRQuality, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CheckBoxVBR);
    layout->addLayout(middle);
    layout->addWidget(LabelVbrHelp);
    layout->addWidget(CheckBoxVBRDisableTag);
    layout->addWidget(CheckBoxVBRStrictMin);
    layout->addWidget(CheckBoxVBRUseABR);
    layout->addLayout(abr);
    layout->addStretch();

    // Same position-to-rate mapping as the General slider.
    connect(TrackBarVbrMaxBitrate, &QSlider::valueChanged, this, [this](int p) {
        LabelVbrMaxBitrate->setText(
            (codecs::UseChinese() ? QStringLiteral("选定比特率 %1 kbps") : QStringLiteral("Current bitrate: %1 kbit"))
                .arg(kBitrates[size_t(p - 1)]));
    });
    // Each toggle re-runs the matching enabling logic. vbrChanged also calls abrChanged.
    connect(CheckBoxVBR, &QCheckBox::toggled, this, [this] { vbrChanged(); });
    connect(CheckBoxVBRUseABR, &QCheckBox::toggled, this, [this] { abrChanged(); });
}

// Lays out the Expert tab: ATH mode, the low-level encoder switches and the q level.
void TDlgMP3Options::buildExpert() {
    QWidget* page = TabSheetExpert;
    LabelATH = codecs::Named(new QLabel(QStringLiteral("ATH control:"), page), "LabelATH");
    ComboBoxATH = codecs::Named(new QComboBox(page), "ComboBoxATH");
    ComboBoxATH->addItems({QStringLiteral("default"), QStringLiteral("only"), QStringLiteral("disabled")});
    ComboBoxATH->setToolTip(QStringLiteral("only: This option causes LAME to ignore the output of the psy-model "
                                           "and\r\nonly use masking from the ATH."));
    CheckBoxDifferentBlockTypes =
        codecs::Named(new QCheckBox(QStringLiteral("allow block types to differ between channels"), page),
                      "CheckBoxDifferentBlockTypes");
    CheckBoxDifferentBlockTypes->setToolTip(QStringLiteral(
        "Normally this is not allowed, only because the FhG encoder does\r\nnot seem to allow it either."));
    CheckBoxDisableFiltering =
        codecs::Named(new QCheckBox(QStringLiteral("disable all filtering"), page), "CheckBoxDisableFiltering");
    CheckBoxDisableFiltering->setToolTip(
        QStringLiteral("When this option is unchecked, LAME will automatically apply various \r\ntypes of lowpass "
                       "filters to the audio data. This is because the lower \r\nfrequencies play the more important "
                       "part."));
    CheckBoxNoRes = codecs::Named(new QCheckBox(QStringLiteral("disable bit reservoir"), page), "CheckBoxNoRes");
    CheckBoxNoShort = codecs::Named(new QCheckBox(QStringLiteral("disable short blocks"), page), "CheckBoxNoShort");
    CheckBoxNoShort->setToolTip(QStringLiteral("Encode all frames using long blocks"));
    CheckBoxISO = codecs::Named(new QCheckBox(QStringLiteral("comply as much as possible to ISO MPEG spec"), page),
                                "CheckBoxISO");
    CheckBoxISO->setToolTip(QStringLiteral("if this option is checked, LAME will enforce the 7680 bit limitation "
                                           "on\r\ntotal frame size.  This results in many wasted bits for\r\nhigh "
                                           "bitrate encodings."));
    LabelQLevel = codecs::Named(new QLabel(QStringLiteral("q Level:"), page), "LabelQLevel");
    ComboBoxQLevel = codecs::Named(new QComboBox(page), "ComboBoxQLevel");
    // Items 0 to 9 in order, so the current index equals the q level, both in SetControls and in
    // ReadControls.
    for (int q = 0; q <= 9; ++q) ComboBoxQLevel->addItem(QString::number(q));
    // These four controls are disabled at build time, and nothing in this file enables them again.
    // They show the stored values, and ReadControls still reads them back unchanged.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxATH, CheckBoxDifferentBlockTypes,
                                                      CheckBoxDisableFiltering, CheckBoxNoShort})
        w->setEnabled(false);

    auto* ath = new QHBoxLayout;
    ath->addWidget(LabelATH);
    ath->addWidget(ComboBoxATH);
    ath->addStretch();
    auto* q = new QHBoxLayout;
    q->addWidget(LabelQLevel);
    q->addWidget(ComboBoxQLevel);
    q->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(ath);
    // The widgets are added in the same order as they are created above.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxDifferentBlockTypes, CheckBoxDisableFiltering,
                                                      CheckBoxNoRes, CheckBoxNoShort, CheckBoxISO})
        layout->addWidget(w);
    layout->addLayout(q);
    layout->addStretch();
}

// Lays out the Audio Processing tab: output sample rate, then highpass and lowpass groups that
// each have a frequency and a width, every one switched by its own checkbox.
void TDlgMP3Options::buildAudioProcessing() {
    QWidget* page = TabSheetAudioProcessing;
    GroupBoxResample =
        codecs::Named(new QGroupBox(QStringLiteral("Output sampling frequency"), page), "GroupBoxResample");
    ComboBoxResample = codecs::Named(new QComboBox(GroupBoxResample), "ComboBoxResample");
    // The index of each item is what Resample stores. Index 0 means default, and indexes 1 to 6
    // are the listed frequencies in ascending order.
    ComboBoxResample->addItems({QStringLiteral("default"), QStringLiteral("16 kHz"), QStringLiteral("22.05 kHz"),
                                QStringLiteral("24 kHz"), QStringLiteral("32 kHz"), QStringLiteral("44.1 kHz"),
                                QStringLiteral("48 kHz")});
    ComboBoxResample->setToolTip(
        QStringLiteral("Resample the input to the specified frequency. \r\nIf not specified, LAME will automatically "
                       "resample the input \r\nwhen using high compression ratios."));
    (new QVBoxLayout(GroupBoxResample))->addWidget(ComboBoxResample);

    // Builds one filter group and hands its four controls back through the reference parameters,
    // which bind directly to the dialog's members. The highpass and lowpass groups differ only in
    // their texts and object names.
    auto filterGroup = [this, page](const char* title, const char* name, QCheckBox*& freq, const char* freqText,
                                    const char* freqName, QLineEdit*& freqEdit, const char* freqEditName,
                                    QCheckBox*& width, const char* widthText, const char* widthName,
                                    QLineEdit*& widthEdit, const char* widthEditName) {
        auto* group = codecs::Named(new QGroupBox(QString::fromUtf8(title), page), name);
        freq = codecs::Named(new QCheckBox(QString::fromUtf8(freqText), group), freqName);
        freqEdit = codecs::Named(new QLineEdit(group), freqEditName);
        width = codecs::Named(new QCheckBox(QString::fromUtf8(widthText), group), widthName);
        widthEdit = codecs::Named(new QLineEdit(group), widthEditName);
        for (QLineEdit* e : {freqEdit, widthEdit}) {
            // Five characters are enough for values like "22.05" and keep the edits short.
            e->setMaxLength(5);
            // The dialog watches each edit, so eventFilter can validate the text when focus leaves
            // it.
            e->installEventFilter(this);
        }
        auto* grid = new QGridLayout(group);
        grid->addWidget(freq, 0, 0);
        grid->addWidget(freqEdit, 0, 1);
        grid->addWidget(width, 1, 0);
        grid->addWidget(widthEdit, 1, 1);
        // Either checkbox re-runs filterChanged, which updates both groups.
        connect(freq, &QCheckBox::toggled, this, [this] { filterChanged(); });
        connect(width, &QCheckBox::toggled, this, [this] { filterChanged(); });
        return group;
    };
    GroupBoxHighpass = filterGroup("Highpass filter", "GroupBoxHighpass", CheckBoxHighpassFreq,
                                   "Highpass filtering frequency (in kHz):", "CheckBoxHighpassFreq", EditHighpassFreq,
                                   "EditHighpassFreq", CheckBoxHighpassWidth,
                                   "Width of Highpass filter (in kHz):", "CheckBoxHighpassWidth", EditHighpassWidth,
                                   "EditHighpassWidth");
    GroupBoxLowpass =
        filterGroup("Lowpass filter", "GroupBoxLowpass", CheckBoxLowpassFreq,
                    "Lowpass filtering frequency (in kHz):", "CheckBoxLowpassFreq", EditLowpassFreq, "EditLowpassFreq",
                    CheckBoxLowpassWidth, "Width of Lowpass filter (in kHz):", "CheckBoxLowpassWidth", EditLowpassWidth,
                    "EditLowpassWidth");
    CheckBoxHighpassFreq->setToolTip(QStringLiteral("Frequencies below the specified one will be cutoff"));
    CheckBoxHighpassWidth->setToolTip(QStringLiteral("The default value is 15% of highpass frequency."));
    CheckBoxLowpassFreq->setToolTip(QStringLiteral("Frequencies above the specified one will be cutoff"));
    CheckBoxLowpassWidth->setToolTip(QStringLiteral("The default value is 15% of lowpass frequency."));
    // The whole tab's groups are disabled, which also disables their children. Because of that,
    // checkFilterEdit sees the edits as disabled and skips validating them.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxResample, GroupBoxHighpass, GroupBoxLowpass})
        w->setEnabled(false);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBoxResample);
    layout->addWidget(GroupBoxHighpass);
    layout->addWidget(GroupBoxLowpass);
    layout->addStretch();
}

// Replaces the English texts with Chinese. Combo items are renamed by index, so this must run
// after the build functions have filled the combos. The mode combo is not handled here because
// SetControls picks its language when it fills it.
void TDlgMP3Options::translate() {
    codecs::TranslateCodecOptionsSide(*this, {PresetManagerPro, ButtonOK, ButtonCancel, ButtonHelp},
                                      QStringLiteral("MP3 压缩选项"));
    const QString tabs[] = {QStringLiteral("通常"), QStringLiteral("可变比特率"), QStringLiteral("专家选项"),
                            QStringLiteral("音频处理"), QStringLiteral("ID3 标记")};
    // Tab indices follow the order in which the constructor added the pages.
    for (int i = 0; i < 5; ++i) PageControl->setTabText(i, tabs[i]);
    GroupBoxBitrate->setTitle(QStringLiteral("比特率"));
    LabelQualityLow->setText(QStringLiteral("质量差"));
    LabelQualityHigh->setText(QStringLiteral("质量高"));
    LabelFileSmall->setText(QStringLiteral("小文件"));
    LabelFileBig->setText(QStringLiteral("大文件"));
    GroupBoxMode->setTitle(QStringLiteral("模式"));
    GroupBoxOptions->setTitle(QStringLiteral("选项"));
    GroupBox1->setTitle(QStringLiteral("优化"));
    GroupBoxFlags->setTitle(QStringLiteral("标志"));
    CheckBoxCRC->setText(QStringLiteral("生成CRC校验和"));
    const QString optimization[] = {QStringLiteral("无"), QStringLiteral("速度"), QStringLiteral("质量"),
                                    QStringLiteral("语音")};
    // Only the item texts change, so an index already chosen keeps its meaning.
    for (int i = 0; i < 4; ++i) ComboBoxOptimization->setItemText(i, optimization[i]);
    CheckBoxOriginal->setText(QStringLiteral("原版"));
    CheckBoxCopyright->setText(QStringLiteral("版权"));
    CheckBoxPrivate->setText(QStringLiteral("私有"));
    Label8BitWarn->setText(QStringLiteral("警告：Lame不支持8位的音频数据！"));
    LabelABRTarget->setText(QStringLiteral("ABR模式下的目标比特率："));
    CheckBoxVBR->setText(QStringLiteral("打开可变比特率(VBR)"));
    GroupBoxVBRMaxBitrate->setTitle(QStringLiteral("最大VBR比特率"));
    LabelVbrMaxBitrate->setText(QStringLiteral("当前比特率："));
    LabelVbrHelp->setText(QStringLiteral("“通常”页的比特率将作为VBR模式的最小比特率使用。"));
    GroupBoxVBRQuality->setTitle(QStringLiteral("质量"));
    CheckBoxVBRDisableTag->setText(QStringLiteral("不写入VBR标记"));
    CheckBoxVBRStrictMin->setText(QStringLiteral("严格指定VBR最小比特率"));
    CheckBoxVBRUseABR->setText(QStringLiteral("VBR 使用 ABR"));
    LabelATH->setText(QStringLiteral("ATH 控制："));
    const QString ath[] = {QStringLiteral("默认"), QStringLiteral("仅仅"), QStringLiteral("关闭")};
    for (int i = 0; i < 3; ++i) ComboBoxATH->setItemText(i, ath[i]);
    CheckBoxDifferentBlockTypes->setText(QStringLiteral("允许左右声道使用不同块类型"));
    CheckBoxDisableFiltering->setText(QStringLiteral("关闭所有滤波"));
    CheckBoxNoRes->setText(QStringLiteral("关闭位蓄留"));
    CheckBoxNoShort->setText(QStringLiteral("关闭短块（Short Block）"));
    CheckBoxISO->setText(QStringLiteral("尽可能遵守ISO MPEG 规范"));
    GroupBoxResample->setTitle(QStringLiteral("输出采样频率"));
    GroupBoxHighpass->setTitle(QStringLiteral("高通滤波"));
    GroupBoxLowpass->setTitle(QStringLiteral("低通滤波"));
    CheckBoxHighpassFreq->setText(QStringLiteral("高通滤波频率(kHz)："));
    CheckBoxHighpassWidth->setText(QStringLiteral("高通滤波宽度(kHz)："));
    CheckBoxLowpassFreq->setText(QStringLiteral("低通滤波频率(kHz)："));
    CheckBoxLowpassWidth->setText(QStringLiteral("低通滤波宽度(kHz)："));

    TrackBarBitrate->setToolTip(QStringLiteral("选择编码比特率。这个选项影响生成文件的质量和大小。"));
    ComboBoxMode->setToolTip(QStringLiteral("选择声道编码模式。通常情况下选择联合立体声效果会好一点。"));
    CheckBoxCRC->setToolTip(QStringLiteral("打开CRC错误保护，文件长度每帧增加16位。"));
    ComboBoxOptimization->setToolTip(QStringLiteral("选择编码的优化模式是看重音质还是编码速度"));
    CheckBoxOriginal->setToolTip(QStringLiteral("文件是原版"));
    CheckBoxCopyright->setToolTip(QStringLiteral("文件有版权"));
    CheckBoxPrivate->setToolTip(QStringLiteral("文件是私有的"));
    CheckBoxVBR->setToolTip(QStringLiteral("使用VBR模式会增大文件的大小，但换来的通常是音质的提高。"));
    SpinEditVBRQuality->setToolTip(QStringLiteral("默认是4，0是最高质量，但通常只建议选到1"));
    CheckBoxVBRDisableTag->setToolTip(QStringLiteral("写入该标记可正确指引播放器计算文件播放时间。"));
    CheckBoxVBRStrictMin->setToolTip(QStringLiteral("如果不指定该选项，则在处理无声区域时会忽略掉VBR最小比特率。"));
    CheckBoxVBRUseABR->setToolTip(QStringLiteral("使用平均比特率编码，比较安全的VBR方式"));
    SpinEditVBRABRTargetBitrate->setToolTip(QStringLiteral("选择ABR模式下的平均比特率。编码将会围绕此比特率进行。"));
    ComboBoxATH->setToolTip(QStringLiteral("仅仅: 此选项使LAME忽略声学模型的输出而只使用ATH掩码。"));
    CheckBoxDifferentBlockTypes->setToolTip(QStringLiteral("原则上是不合法的。"));
    CheckBoxDisableFiltering->setToolTip(
        QStringLiteral("若不选中此项，LAME会自动应用多种的低通滤波到音频数据。这是因为\r\n"
                       "高频分量会占据大量的应该留给更重要的低频分量的数位。"));
    CheckBoxNoShort->setToolTip(QStringLiteral("使用长块（Long Block）编码所有帧"));
    CheckBoxISO->setToolTip(QStringLiteral("选中此项将使LAME遵守7680位的\r\n帧大小限制，但会造成空间浪费。"));
    ComboBoxResample->setToolTip(
        QStringLiteral("对输入数据以指定频率进行重采样。\r\n如不指定LAME会自动选择合适的频率。"));
    CheckBoxHighpassFreq->setToolTip(QStringLiteral("低于指定的数值的频率将被削减。"));
    CheckBoxHighpassWidth->setToolTip(QStringLiteral("默认值是高通频率的15％。"));
    CheckBoxLowpassFreq->setToolTip(QStringLiteral("高于指定数值的频率将被削减。"));
    CheckBoxLowpassWidth->setToolTip(QStringLiteral("默认值是低通滤波频率的15％。"));
}

// Keeps the VBR tab consistent with its master switch. Turning VBR off also unchecks the tag,
// strict-minimum and ABR options, so ReadControls never saves them as on while VBR is off.
void TDlgMP3Options::vbrChanged() {
    const bool on = CheckBoxVBR->isChecked();
    if (!on)
        for (QCheckBox* box : {CheckBoxVBRDisableTag, CheckBoxVBRStrictMin, CheckBoxVBRUseABR}) box->setChecked(false);
    // The loop enables the quality group along with the rest.
    for (QWidget* w :
         std::initializer_list<QWidget*>{GroupBoxVBRMaxBitrate, GroupBoxVBRQuality, LabelVbrHelp, TrackBarVbrMaxBitrate,
                                         CheckBoxVBRDisableTag, CheckBoxVBRStrictMin, CheckBoxVBRUseABR})
        w->setEnabled(on);
    // This must come last: it disables the quality group again when ABR is on, which the loop
    // above would otherwise leave enabled.
    abrChanged();
}

// ABR counts only while VBR is also on. With both on, the target is enabled and quality is
// disabled. With VBR on and ABR off it is the reverse. With VBR off, both are disabled.
void TDlgMP3Options::abrChanged() {
    const bool abr = CheckBoxVBR->isChecked() && CheckBoxVBRUseABR->isChecked();
    SpinEditVBRABRTargetBitrate->setEnabled(abr);
    LabelABRTarget->setEnabled(abr);
    GroupBoxVBRQuality->setEnabled(CheckBoxVBR->isChecked() && !abr);
}

// Applies the same rule to the highpass and the lowpass group.
void TDlgMP3Options::filterChanged() {
    for (auto [freq, freqEdit, width, widthEdit] :
         {std::tuple{CheckBoxHighpassFreq, EditHighpassFreq, CheckBoxHighpassWidth, EditHighpassWidth},
          std::tuple{CheckBoxLowpassFreq, EditLowpassFreq, CheckBoxLowpassWidth, EditLowpassWidth}}) {
        // The frequency edit and the width switch follow the frequency checkbox.
        freqEdit->setEnabled(freq->isChecked());
        width->setEnabled(freq->isChecked());
        // The width edit needs both checkboxes. Frequency on and width off leaves it disabled, and
        // frequency off disables everything below it whatever the width box says.
        widthEdit->setEnabled(freq->isChecked() && width->isChecked());
    }
}

// Returns true when the edit is disabled or holds an acceptable number. Otherwise it shows an
// example value and moves focus back to the edit.
bool TDlgMP3Options::checkFilterEdit(QLineEdit* edit) {
    double value = 0;
    // isEnabled is false while the parent group is disabled, so the edits on the disabled Audio
    // Processing tab are never checked.
    if (!edit->isEnabled() || filterValue(edit->text(), value)) return true;
    FPrompts.message(QStringLiteral("Invalid value"),
                     QStringLiteral("Sorry, but \"%1\" is not a valid value here!\r\n\r\nTry something like \"%2\" "
                                    "instead!")
                         .arg(edit->text(), QStringLiteral("22.05")));
    // Focus returns to the bad edit, so the user lands on the text to correct.
    edit->setFocus();
    return false;
}

// Only focus-out on a line edit is acted on. Of the widgets in this file, only the four filter
// edits have this filter installed.
bool TDlgMP3Options::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) checkFilterEdit(edit);
    // The event always continues to the base class, so the edit still gets its normal focus-out
    // handling.
    return QDialog::eventFilter(watched, event);
}

// Loads every control from s. Handlers that follow from toggles are called explicitly, because
// setChecked emits nothing when the state does not change.
void TDlgMP3Options::SetControls(const TMP3Settings& s) {
    TrackBarBitrate->setValue(positionOf(s.Bitrate, kDefaultPosition));
    // The mode list is rebuilt on each call because its items depend on the channel count. Item
    // data is the stored mode code: Mono 3, Stereo 0, Joint Stereo 1, Forced Joint Stereo 2.
    ComboBoxMode->clear();
    if (FChannels == 1) {
        ComboBoxMode->addItem(codecs::UseChinese() ? QStringLiteral("单声道") : QStringLiteral("Mono"), 3);
    } else {
        const bool zh = codecs::UseChinese();
        ComboBoxMode->addItem(zh ? QStringLiteral("立体声") : QStringLiteral("Stereo"), 0);
        ComboBoxMode->addItem(zh ? QStringLiteral("联合立体声") : QStringLiteral("Joint Stereo"), 1);
        ComboBoxMode->addItem(zh ? QStringLiteral("强制联合立体声") : QStringLiteral("Forced Joint Stereo"), 2);
    }
    const int mode = ComboBoxMode->findData(int(s.Mode));
    // A stored mode missing from the list falls back to Mono for one channel and to Joint Stereo
    // otherwise. For example, stored mode 3 on a stereo source is not found, so index 1 (Joint
    // Stereo) is chosen.
    ComboBoxMode->setCurrentIndex(mode >= 0 ? mode : FChannels == 1 ? 0 : 1);
    // This may fire the optimization handler and overwrite the q level. The q level is set from s
    // further down, so the stored q level wins.
    ComboBoxOptimization->setCurrentIndex(s.Optimization);
    CheckBoxCRC->setChecked(s.CRC);
    // Each header flag is a separate bit of HeaderFlags, tested on its own.
    CheckBoxOriginal->setChecked(s.HeaderFlags & kFlagOriginal);
    CheckBoxCopyright->setChecked(s.HeaderFlags & kFlagCopyright);
    CheckBoxPrivate->setChecked(s.HeaderFlags & kFlagPrivate);

    CheckBoxVBR->setChecked(s.VBR);
    SpinEditVBRQuality->setValue(s.VBRQuality);
    // A maximum rate missing from the table shows at kMaxPosition.
    TrackBarVbrMaxBitrate->setValue(positionOf(s.VBRMaxBitrate, kMaxPosition));
    CheckBoxVBRDisableTag->setChecked(s.DisableVBRTag);
    CheckBoxVBRStrictMin->setChecked(s.VBRStrictMinimum);
    CheckBoxVBRUseABR->setChecked(s.ABR);
    SpinEditVBRABRTargetBitrate->setValue(s.ABRBitrate);
    // Called after all VBR values are in place, so the enabled states match the loaded switches
    // even when no toggled signal fired.
    vbrChanged();

    ComboBoxATH->setCurrentIndex(s.ATH);
    CheckBoxDifferentBlockTypes->setChecked(s.BlockTypesDiffer);
    CheckBoxDisableFiltering->setChecked(s.DisableFiltering);
    CheckBoxNoRes->setChecked(s.NoBitReservoir);
    CheckBoxNoShort->setChecked(s.NoShortBlocks);
    CheckBoxISO->setChecked(s.StrictISO);
    // Runs after the optimization combo has been set, so the stored q level replaces whatever
    // level the optimization handler chose.
    ComboBoxQLevel->setCurrentIndex(s.QualityLevel());

    ComboBoxResample->setCurrentIndex(s.Resample);
    CheckBoxHighpassFreq->setChecked(s.HighPass);
    EditHighpassFreq->setText(numberText(s.HighPassFrequency));
    CheckBoxHighpassWidth->setChecked(s.HighPassWidthEnabled);
    EditHighpassWidth->setText(numberText(s.HighPassWidth));
    CheckBoxLowpassFreq->setChecked(s.LowPass);
    EditLowpassFreq->setText(numberText(s.LowPassFrequency));
    CheckBoxLowpassWidth->setChecked(s.LowPassWidthEnabled);
    EditLowpassWidth->setText(numberText(s.LowPassWidth));
    // Brings the enabled states of the filter edits in line with the loaded checkboxes.
    filterChanged();

    codecs::TTag tag;
    // Copies each ID3v1 text into the matching tag-page field through the member pointers in
    // kTagFields. The genre is set separately below.
    for (const auto& [id3, field] : kTagFields) tag.*field = s.ID3V1Tag.*id3;
    TagPage->SetControls(s.UseID3V1Tag, tag);
    TagPage->SetGenreIndex(s.ID3V1Tag.GenreIndex);
}

// Writes every control back into s. The numeric filter fields are overwritten only when their edit
// parses, so a bad text leaves the value s already held.
void TDlgMP3Options::ReadControls(TMP3Settings& s) const {
    // Slider position p maps back to kBitrates[p - 1]; the position is always at least 1.
    s.Bitrate = kBitrates[size_t(TrackBarBitrate->value() - 1)];
    // The mode comes from the current item's data code and not from its index, because the list
    // differs for mono and stereo.
    s.Mode = uint8_t(ComboBoxMode->currentData().toInt());
    // std::max guards against -1 for an empty combo, which would otherwise wrap when converted to
    // uint8_t.
    s.Optimization = uint8_t(std::max(0, ComboBoxOptimization->currentIndex()));
    s.CRC = CheckBoxCRC->isChecked();
    // Rebuilds the flag byte from scratch, one bit per checked box.
    s.HeaderFlags = uint8_t((CheckBoxOriginal->isChecked() ? kFlagOriginal : 0) |
                            (CheckBoxCopyright->isChecked() ? kFlagCopyright : 0) |
                            (CheckBoxPrivate->isChecked() ? kFlagPrivate : 0));
    s.VBR = CheckBoxVBR->isChecked();
    s.VBRQuality = SpinEditVBRQuality->value();
    s.VBRMaxBitrate = kBitrates[size_t(TrackBarVbrMaxBitrate->value() - 1)];
    s.DisableVBRTag = CheckBoxVBRDisableTag->isChecked();
    s.VBRStrictMinimum = CheckBoxVBRStrictMin->isChecked();
    s.ABR = CheckBoxVBRUseABR->isChecked();
    s.ABRBitrate = SpinEditVBRABRTargetBitrate->value();
    s.ATH = uint8_t(std::max(0, ComboBoxATH->currentIndex()));
    s.BlockTypesDiffer = CheckBoxDifferentBlockTypes->isChecked();
    s.DisableFiltering = CheckBoxDisableFiltering->isChecked();
    s.NoBitReservoir = CheckBoxNoRes->isChecked();
    s.NoShortBlocks = CheckBoxNoShort->isChecked();
    s.StrictISO = CheckBoxISO->isChecked();
    // The q level is packed into the quality word by TMP3Settings.
    s.Quality = TMP3Settings::MakeQualityWord(std::max(0, ComboBoxQLevel->currentIndex()));
    s.Resample = uint8_t(std::max(0, ComboBoxResample->currentIndex()));
    s.HighPass = CheckBoxHighpassFreq->isChecked();
    // The result is ignored on purpose: a text that fails to parse keeps the previous frequency in
    // s.
    filterValue(EditHighpassFreq->text(), s.HighPassFrequency);
    s.HighPassWidthEnabled = CheckBoxHighpassWidth->isChecked();
    filterValue(EditHighpassWidth->text(), s.HighPassWidth);
    s.LowPass = CheckBoxLowpassFreq->isChecked();
    filterValue(EditLowpassFreq->text(), s.LowPassFrequency);
    s.LowPassWidthEnabled = CheckBoxLowpassWidth->isChecked();
    filterValue(EditLowpassWidth->text(), s.LowPassWidth);
    s.UseID3V1Tag = TagPage->UseTag();
    codecs::TTag tag;
    TagPage->ReadTexts(tag);
    // The reverse of the copy in SetControls: tag-page texts go back into the ID3v1 fields through
    // the same member pointers.
    for (const auto& [id3, field] : kTagFields) s.ID3V1Tag.*id3 = tag.*field;
    s.ID3V1Tag.GenreIndex = TagPage->GenreIndex();
}

// Stores the values on screen under the preset being added.
void TDlgMP3Options::addPresetValues() {
    TMP3Settings now;
    ReadControls(now);
    WriteSettings(now, {codecs::NewPresetWriter(*PresetManagerPro).Value});
}

// Starts from the current controls, so any field that ReadSettings does not set keeps the value on
// screen. The combined result is then shown.
void TDlgMP3Options::presetClicked() {
    TMP3Settings chosen;
    ReadControls(chosen);
    ReadSettings(chosen, {codecs::ClickedPresetReader(*PresetManagerPro).Value});
    SetControls(chosen);
}

bool TDlgMP3Options::Execute(TMP3Settings& settings, const std::array<bool, codecs::kTagLists.size()>& taken,
                             bool genreTaken, const QString& iniFile) {
    // Keeps the document's values before the last-used settings overwrite them, so their tag texts
    // can be restored.
    const TMP3Settings fromDocument = settings;
    return codecs::ExecuteWithPresets(
        *this, *PresetManagerPro, iniFile, kSection,
        {.ReadLastUsed =
             [&](const codecs::TPresetReader& r) {
                 ReadSettings(settings, {r.Value});
                 for (size_t i = 0; i < taken.size(); ++i)
                     for (const auto& [id3, tag] : kTagFields)
                         if (taken[i] && codecs::kTagLists[i].Field == tag)
                             settings.ID3V1Tag.*id3 = fromDocument.ID3V1Tag.*id3;
                 // The genre has its own flag, because it is an index and not a text list.
                 if (genreTaken) settings.ID3V1Tag.GenreIndex = fromDocument.ID3V1Tag.GenreIndex;
             },
         .SetControls = [&] { SetControls(settings); },
         .ReadControls = [&] { ReadControls(settings); },
         .Write = [&](const codecs::TPresetWriter& w) { WriteSettings(settings, {w.Value}); }});
}

} // namespace velmor::corvand
