/*
 * Builds the device dialog in code and keeps one mapping shared by its methods: list row 0 is the
 * wave mapper, and row r is device r-1 in both OutCaps and InCaps. FormShow fills the list and
 * picks the stored device. ShowDevice fills the record and playback panes for a row. OKBtnClick
 * turns the row back into options and saves them, and accepts the dialog only when the save
 * succeeds.
 */
#include "TDlgDeviceInfo.h"

#include "EngineCaptions.h"
#include "Prompts.h"
#include "TOptions.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmor {

using namespace platform::wave;

namespace {

// clang-format off
const std::pair<uint32_t, const char*> kFormats[] = {
    {kFormat1M08, "11.025 kHz, mono, 8-bit"}, {kFormat1M16, "11.025 kHz, mono, 16-bit"},
    {kFormat1S08, "11.025 kHz, stereo, 8-bit"}, {kFormat1S16, "11.025 kHz, stereo, 16-bit"},
    {kFormat2M08, "22.05 kHz, mono, 8-bit"}, {kFormat2M16, "22.05 kHz, mono, 16-bit"},
    {kFormat2S08, "22.05 kHz, stereo, 8-bit"}, {kFormat2S16, "22.05 kHz, stereo, 16-bit"},
    {kFormat4M08, "44.1 kHz, mono, 8-bit"}, {kFormat4M16, "44.1 kHz, mono, 16-bit"},
    {kFormat4S08, "44.1 kHz, stereo, 8-bit"}, {kFormat4S16, "44.1 kHz, stereo, 16-bit"},
};
// clang-format on

void fillFormats(QListWidget* list, uint32_t formats) {
    // Clears the list first, then adds one entry per flag set in formats, in table order.
    list->clear();
    for (const auto& [flag, text] : kFormats)
        if (formats & flag) list->addItem(text);
}

// The label is parented to its group box, so Qt deletes it with the dialog.
QLabel* valueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// Capability, options and prompts are kept by reference and must outlive the dialog.
TDlgDeviceInfo::TDlgDeviceInfo(const TWaveDeviceCapability& capability, TOptions& options, Prompts& prompts,
                               QWidget* parent)
    : QDialog(parent), capability_(capability), options_(options), prompts_(prompts) {
    setObjectName("DlgDeviceInfo");
    setWindowTitle("输入输出设备选择");
    auto* layout = new QVBoxLayout(this);
    ListBoxDeviceName = new QListWidget(this);
    ListBoxDeviceName->setObjectName("ListBoxDeviceName");
    layout->addWidget(ListBoxDeviceName);

    auto* groups = new QHBoxLayout;
    auto* record = new QGroupBox("录音", this);
    auto* recordForm = new QFormLayout(record);
    LBRSChannels = valueLabel(record, "LBRSChannels");
    recordForm->addRow("通道数:", LBRSChannels);
    ListBoxRecordFormat = new QListWidget(record);
    ListBoxRecordFormat->setObjectName("ListBoxRecordFormat");
    recordForm->addRow(ListBoxRecordFormat);
    groups->addWidget(record);

    auto* play = new QGroupBox("播放", this);
    auto* playForm = new QFormLayout(play);
    LBPSChannels = valueLabel(play, "LBPSChannels");
    playForm->addRow("通道数:", LBPSChannels);
    ListBoxPlaybackFormat = new QListWidget(play);
    ListBoxPlaybackFormat->setObjectName("ListBoxPlaybackFormat");
    playForm->addRow(ListBoxPlaybackFormat);
    LBPSLRVolume = valueLabel(play, "LBPSLRVolume");
    playForm->addRow("左右声道音量:", LBPSLRVolume);
    LBPSPitch = valueLabel(play, "LBPSPitch");
    playForm->addRow("音调控制:", LBPSPitch);
    LBPSPlaybackRate = valueLabel(play, "LBPSPlaybackRate");
    playForm->addRow("播放速率控制:", LBPSPlaybackRate);
    LBPSVolume = valueLabel(play, "LBPSVolume");
    playForm->addRow("音量控制:", LBPSVolume);
    LBPSSync = valueLabel(play, "LBPSSync");
    playForm->addRow("同步驱动:", LBPSSync);
    LBPSSampleAccurate = valueLabel(play, "LBPSSampleAccurate");
    playForm->addRow("精确位置:", LBPSSampleAccurate);
    groups->addWidget(play);
    layout->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton("确定", this);
    OKBtn->setObjectName("OKBtn");
    CancelBtn = new QPushButton("取消", this);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton("帮助", this);
    HelpBtn->setObjectName("HelpBtn");
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);
    layout->addLayout(buttons);

    // ShowDevice returns early on negative rows, such as when the list has no current row.
    connect(ListBoxDeviceName, &QListWidget::currentRowChanged, this, &TDlgDeviceInfo::ShowDevice);
    connect(OKBtn, &QPushButton::clicked, this, &TDlgDeviceInfo::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { emit helpRequested(kHelpContext); });
    // Filled here as well, so the dialog shows its contents even when it is shown without Execute.
    FormShow();
}

// Refills first, so options changed since construction pick the current row; true only when OK
// saved successfully.
bool TDlgDeviceInfo::Execute() {
    FormShow();
    return exec() == QDialog::Accepted;
}

void TDlgDeviceInfo::FormShow() {
    ListBoxDeviceName->clear();
    ListBoxDeviceName->addItem(kMapperName);
    // Device rows follow OutCaps indices 0 to DeviceCount-1; ShowDevice indexes InCaps with the
    // same index.
    for (int32_t i = 0; i < capability_.DeviceCount; ++i) {
        const WaveOutCaps& caps = capability_.OutCaps[size_t(i)];
        // High byte is the major version and low byte the minor: 0x0105 shows "[1.5]".
        ListBoxDeviceName->addItem(QString("%1 [%2.%3]")
                                       .arg(QString::fromStdString(caps.Name))
                                       .arg((caps.DriverVersion >> 8) & 0xFF)
                                       .arg(caps.DriverVersion & 0xFF));
    }
    int row = 0;
    int32_t number = options_.DeviceNumber;
    // The stored device is reselected only when its number is in range and the name at that index
    // still matches; DeviceNumber 2 gives row 3, and anything else falls back to the mapper row.
    if (number >= 0 && number < capability_.DeviceCount &&
        QString::fromStdString(capability_.OutCaps[size_t(number)].Name) == options_.DeviceName)
        row = number + 1;
    ListBoxDeviceName->setCurrentRow(row);
    // setCurrentRow emits no signal when the row does not change, so the panes are filled
    // explicitly.
    ShowDevice(row);
}

void TDlgDeviceInfo::ShowDevice(int row) {
    if (row < 0) return;
    // Row 0 shows the mapper's caps; row r shows device r-1.
    const WaveInCaps& in = row == 0 ? capability_.MapperInCaps : capability_.InCaps[size_t(row - 1)];
    const WaveOutCaps& out = row == 0 ? capability_.MapperOutCaps : capability_.OutCaps[size_t(row - 1)];
    LBRSChannels->setNum(in.Channels);
    LBPSChannels->setNum(out.Channels);
    fillFormats(ListBoxRecordFormat, in.Formats);
    fillFormats(ListBoxPlaybackFormat, out.Formats);
    // Four labels answer supported or not supported, and the last two answer yes or no.
    auto supported = [&out](uint32_t flag) { return out.Support & flag ? "支持" : "不支持"; };
    auto yes = [&out](uint32_t flag) { return out.Support & flag ? "是" : "否"; };
    LBPSLRVolume->setText(supported(kSupportLRVolume));
    LBPSPitch->setText(supported(kSupportPitch));
    LBPSPlaybackRate->setText(supported(kSupportPlaybackRate));
    LBPSVolume->setText(supported(kSupportVolume));
    LBPSSync->setText(yes(kSupportSync));
    LBPSSampleAccurate->setText(yes(kSupportSampleAccurate));
}

void TDlgDeviceInfo::OKBtnClick() {
    // No current row counts as the mapper.
    int row = std::max(0, ListBoxDeviceName->currentRow());
    if (row == 0) {
        // The mapper is stored as number -1 with its list name.
        options_.DeviceNumber = -1;
        options_.DeviceName = kMapperName;
    } else {
        options_.DeviceNumber = row - 1;
        options_.DeviceName = QString::fromStdString(capability_.OutCaps[size_t(row - 1)].Name);
    }
    QString error;
    // The options are already changed in memory when the save fails; the error is shown and the
    // dialog stays open.
    if (!options_.Save(&error)) {
        prompts_.message(kErrorCaption, "无法保存设置：" + error, PromptIcon::Error);
        return;
    }
    // Accepting only after a successful save is what makes Execute return true.
    accept();
}

} // namespace velmor
