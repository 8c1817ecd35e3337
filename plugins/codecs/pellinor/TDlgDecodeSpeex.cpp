/*
 * Builds the Speex decode dialog: a list of output rates, an enhancement box, radio groups for
 * channels and bandwidth, and a preset list with Decode, Cancel and Help buttons. SetControls and
 * ReadControls move a TSpeexDecodeOptions record to and from the controls. writeOptions and
 * readOptions store its four fields as numbered positions, both for presets and for the last-used
 * values in section "Decode". Execute passes all four to ExecuteWithPresets. A radio button's
 * index is its option value, so the item lists must keep the order of the option codes.
 */
#include "TDlgDecodeSpeex.h"

#include "CodecLanguage.h"
#include "CodecPresets.h"
#include "CodecWidgets.h"
#include "TDecodeRangeControls.h"
#include "TPresetManagerPro.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace velmor::pellinor {

namespace {

const QString kSection = QStringLiteral("Decode");

// Builds a titled group with one radio button per item, registered in a QButtonGroup with the item
// index as its id, so at most one is checked. Each button is named after the group with its index
// appended, e.g. RadioGroupChannels0..2.
template <size_t N>
QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& title, const char* const (&items)[N],
                      std::array<QRadioButton*, N>& buttons) {
    auto* group = codecs::Named(new QGroupBox(title, parent), name);
    auto* ids = new QButtonGroup(group);
    auto* layout = new QVBoxLayout(group);
    for (size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(QString::fromUtf8(items[i]), group);
        buttons[i]->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(i));
        ids->addButton(buttons[i], int(i));
        layout->addWidget(buttons[i]);
    }
    return group;
}

// Returns the index of the checked button, or 0 ("As it is") when none is checked.
template <size_t N> int checkedIndex(const std::array<QRadioButton*, N>& buttons) {
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked()) return int(i);
    return 0;
}

// readOptions must read back the same positions in the same order as these writes.
void writeOptions(const TSpeexDecodeOptions& o, const codecs::TPresetWriter& w) {
    w.Value(QString::number(o.Frequency));
    w.Flag(o.PerceptualEnhancement);
    w.Value(QString::number(o.Channels));
    w.Value(QString::number(o.Bandwidth));
}

// Each value falls back to the default-constructed record's value. Channels and bandwidth are
// clamped to 0..2 and 0..3 because they index the radio buttons directly. The frequency is kept as
// stored, and SetControls shows an unlisted rate as "As it is".
void readOptions(TSpeexDecodeOptions& o, const codecs::TPresetReader& r) {
    const TSpeexDecodeOptions d;
    r.Integer(1, o.Frequency, d.Frequency);
    r.Flag(2, o.PerceptualEnhancement, d.PerceptualEnhancement);
    r.Integer(3, o.Channels, d.Channels);
    o.Channels = std::clamp(o.Channels, 0, 2);
    r.Integer(4, o.Bandwidth, d.Bandwidth);
    o.Bandwidth = std::clamp(o.Bandwidth, 0, 3);
}

} // namespace

TDlgDecodeSpeex::TDlgDecodeSpeex(Prompts& prompts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgDecodeSpeex"));
    setWindowTitle(QStringLiteral("Decode Speex"));

    GroupBoxSampleRate = codecs::Named(new QGroupBox(QStringLiteral("Sample rate"), this), "GroupBoxSampleRate");
    LabelFrequency = codecs::Named(new QLabel(QStringLiteral("&Frequency:"), GroupBoxSampleRate), "LabelFrequency");
    ComboBoxFrequency = codecs::Named(new QComboBox(GroupBoxSampleRate), "ComboBoxFrequency");
    ComboBoxFrequency->addItem(QStringLiteral("As it is"));
    // Item i+1 holds kDecodeFrequencies[i], and item 0 stands for 0.
    for (int rate : kDecodeFrequencies) ComboBoxFrequency->addItem(QString::number(rate));
    LabelFrequency->setBuddy(ComboBoxFrequency);
    LBFrequency = codecs::Named(new QLabel(QStringLiteral("Hz"), GroupBoxSampleRate), "LBFrequency");
    CheckBoxPerceptual = codecs::Named(new QCheckBox(QStringLiteral("Perceptual enhancement"), GroupBoxSampleRate),
                                       "CheckBoxPerceptual");
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(LabelFrequency);
    rateRow->addWidget(ComboBoxFrequency, 1);
    rateRow->addWidget(LBFrequency);
    auto* rateLayout = new QVBoxLayout(GroupBoxSampleRate);
    rateLayout->addLayout(rateRow);
    rateLayout->addWidget(CheckBoxPerceptual);

    static const char* const kChannels[] = {"As it is", "Force Mono", "Force Stereo"};
    static const char* const kBandwidth[] = {"As it is", "Force narrowband", "Force wideband", "Force ultra-wideband"};
    // The item arrays have three and four entries, which must match the RadioChannels and
    // RadioBandwidth arrays that the template deduces N from.
    RadioGroupChannels = radioGroup(this, "RadioGroupChannels", QStringLiteral("Channels"), kChannels, RadioChannels);
    RadioGroupBandwidth =
        radioGroup(this, "RadioGroupBandwidth", QStringLiteral("Bandwidth"), kBandwidth, RadioBandwidth);

    PresetManagerPro = codecs::Named(new TPresetManagerPro(prompts, this), "PresetManagerPro");
    PresetManagerPro->setTitle(QStringLiteral("Preset"));
    PresetManagerPro->setMinimumWidth(180); // room for its three buttons side by side
    const codecs::TDecodeButtons buttons = codecs::BuildDecodeButtons(this);

    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroupChannels);
    groups->addWidget(RadioGroupBandwidth);
    auto* left = new QVBoxLayout;
    left->addWidget(GroupBoxSampleRate);
    left->addLayout(groups);
    auto* side = new QVBoxLayout;
    side->addWidget(PresetManagerPro, 1);
    side->addWidget(buttons.Decode);
    side->addWidget(buttons.Cancel);
    side->addWidget(buttons.Help);
    auto* form = new QHBoxLayout(this);
    form->addLayout(left, 1);
    form->addLayout(side);

    // Decode accepts the dialog and Cancel rejects it.
    connect(buttons.Decode, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    PresetManagerPro->setButtonAddOnClick([this](TPresetManagerPro&) { addPresetValues(); });
    PresetManagerPro->setListBoxOnClick([this](TPresetManagerPro&) { presetClicked(); });
    // The Chinese texts replace the English ones only once every widget exists.
    if (codecs::UseChinese()) translate();
}

void TDlgDecodeSpeex::translate() {
    codecs::ApplyChineseFont(this);
    setWindowTitle(QStringLiteral("Speex 解码选项"));
    PresetManagerPro->setLanguage(TPresetManagerPro::Chinese);
    PresetManagerPro->setTitle(QStringLiteral("预选"));
    GroupBoxSampleRate->setTitle(QStringLiteral("采样频率："));
    CheckBoxPerceptual->setText(QStringLiteral("听觉增强"));
    ComboBoxFrequency->setItemText(0, QStringLiteral("按本来频率"));
    LabelFrequency->setText(QStringLiteral("频率："));
    LBFrequency->setText(QStringLiteral("赫兹（Hz）"));
    RadioGroupBandwidth->setTitle(QStringLiteral("带宽"));
    // Same order as kBandwidth, so each text lands on the button of the same code.
    const QString bandwidth[] = {QStringLiteral("按原来带宽"), QStringLiteral("窄带"), QStringLiteral("宽带"),
                                 QStringLiteral("超宽带")};
    for (size_t i = 0; i < RadioBandwidth.size(); ++i) RadioBandwidth[i]->setText(bandwidth[i]);
    RadioGroupChannels->setTitle(QStringLiteral("声道"));
    const QString channels[] = {QStringLiteral("按原来声道"), QStringLiteral("强制单声道"),
                                QStringLiteral("强制立体声")};
    for (size_t i = 0; i < RadioChannels.size(); ++i) RadioChannels[i]->setText(channels[i]);
}

void TDlgDecodeSpeex::SetControls(const TSpeexDecodeOptions& o) {
    // A listed rate selects its index plus one: 22050 is at index 4 and selects item 5. A value of
    // 0, or an unlisted rate such as 12000, selects item 0.
    const auto* rate = std::find(std::begin(kDecodeFrequencies), std::end(kDecodeFrequencies), o.Frequency);
    ComboBoxFrequency->setCurrentIndex(
        rate == std::end(kDecodeFrequencies) ? 0 : int(rate - std::begin(kDecodeFrequencies)) + 1);
    CheckBoxPerceptual->setChecked(o.PerceptualEnhancement);
    // Clamped because the value indexes the button arrays directly.
    RadioChannels[size_t(std::clamp(o.Channels, 0, 2))]->setChecked(true);
    RadioBandwidth[size_t(std::clamp(o.Bandwidth, 0, 3))]->setChecked(true);
}

void TDlgDecodeSpeex::ReadControls(TSpeexDecodeOptions& o) const {
    const int item = ComboBoxFrequency->currentIndex();
    // Item 0, or -1 when nothing is selected, gives 0; item 5 gives kDecodeFrequencies[4], which
    // is 22050.
    o.Frequency = item <= 0 ? 0 : kDecodeFrequencies[item - 1];
    o.PerceptualEnhancement = CheckBoxPerceptual->isChecked();
    o.Channels = checkedIndex(RadioChannels);
    o.Bandwidth = checkedIndex(RadioBandwidth);
}

// Saves the controls as they stand as a new preset.
void TDlgDecodeSpeex::addPresetValues() {
    TSpeexDecodeOptions now;
    ReadControls(now);
    writeOptions(now, codecs::NewPresetWriter(*PresetManagerPro));
}

// Starts from the current controls, lays the clicked preset's stored positions over them, then
// shows the result.
void TDlgDecodeSpeex::presetClicked() {
    TSpeexDecodeOptions chosen;
    ReadControls(chosen);
    readOptions(chosen, codecs::ClickedPresetReader(*PresetManagerPro));
    SetControls(chosen);
}

bool TDlgDecodeSpeex::Execute(TSpeexDecodeOptions& options, const QString& iniFile) {
    // Options is captured by reference. The last-used values are read into it, shown, filled back
    // from the controls, and written out.
    return codecs::ExecuteWithPresets(*this, *PresetManagerPro, iniFile, kSection,
                                      {.ReadLastUsed = [&](const codecs::TPresetReader& r) { readOptions(options, r); },
                                       .SetControls = [&] { SetControls(options); },
                                       .ReadControls =
                                           [&] {
                                               ReadControls(options);
                                               // The range fields have no controls in this dialog;
                                               // they are zeroed on every read-back so no earlier
                                               // range carries into this open.
                                               options.BeginSecond = options.EndSecond = options.Seconds = 0;
                                           },
                                       .Write = [&](const codecs::TPresetWriter& w) { writeOptions(options, w); }});
}

} // namespace velmor::pellinor
