/*
 * Builds and runs the new-file dialog. The dialog has a rate entry with a list of choices, two
 * radio pairs for channels and bits, and a preset manager that stores those three values. Execute
 * loads the presets and applies any stored default, then runs the dialog modally. It then writes
 * the current values back as the default and saves them. Format is copied out only when BtnOKClick
 * has validated the input and set result_ to 0.
 */
#include "TDlgNewFile.h"

#include "EngineCaptions.h"
#include "FormatEntry.h"
#include "HelpPages.h"
#include "Prompts.h"
#include "TPresetManagerPro.h"
#include "TypedRate.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmor {

namespace {

// A group of two radio buttons named <group>0 and <group>1, as a radio group's items.
QButtonGroup* radioPair(QGroupBox* group, const char* first, const char* second, QObject* owner) {
    auto* buttons = new QButtonGroup(owner);
    auto* column = new QVBoxLayout(group);
    const char* texts[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(texts[i]), group);
        b->setObjectName(group->objectName() + QString::number(i));
        buttons->addButton(b, i);
        column->addWidget(b);
    }
    column->addStretch(1);
    return buttons;
}

// Preset or default values that are missing or out of range fall back to the first button.
int indexOrZero(int index) { return index == 0 || index == 1 ? index : 0; }

} // namespace

TDlgNewFile::TDlgNewFile(Prompts& prompts, QString iniFileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), prompts_(prompts),
      iniFileName_(std::move(iniFileName)) {
    setObjectName(QStringLiteral("DlgNewFile"));
    setWindowTitle(QStringLiteral("新建文件"));
    auto* grid = new QGridLayout(this);

    auto* rate = new QGroupBox(QStringLiteral("采样频率(&F)"), this);
    rate->setObjectName(QStringLiteral("GrpBoxNewFreq"));
    auto* rateColumn = new QVBoxLayout(rate);
    EditNewFreq = new QLineEdit(rate);
    EditNewFreq->setObjectName(QStringLiteral("EditNewFreq"));
    LstBoxNewFreq = new QListWidget(rate);
    LstBoxNewFreq->setObjectName(QStringLiteral("LstBoxNewFreq"));
    LstBoxNewFreq->addItems(newFileRates());
    LstBoxNewFreq->setFixedWidth(110);
    rateColumn->addWidget(EditNewFreq);
    rateColumn->addWidget(LstBoxNewFreq, 1);
    grid->addWidget(rate, 0, 0, 3, 1);

    RdoGrpBoxChannel = new QGroupBox(QStringLiteral("通道数"), this);
    RdoGrpBoxChannel->setObjectName(QStringLiteral("RdoGrpBoxChannel"));
    channels_ = radioPair(RdoGrpBoxChannel, "单声道(&M)", "双声道(&S)", this);
    RdoGrpBoxSample = new QGroupBox(QStringLiteral("采样位数"), this);
    RdoGrpBoxSample->setObjectName(QStringLiteral("RdoGrpBoxSample"));
    bits_ = radioPair(RdoGrpBoxSample, "&8位", "1&6位", this);
    grid->addWidget(RdoGrpBoxChannel, 0, 1);
    grid->addWidget(RdoGrpBoxSample, 1, 1);

    PresetManagerPro = new TPresetManagerPro(prompts_, this);
    PresetManagerPro->setObjectName(QStringLiteral("PresetManagerPro"));
    PresetManagerPro->setTitle(QStringLiteral("预设(&P)"));
    PresetManagerPro->setMinimumSize(200, 170);
    grid->addWidget(PresetManagerPro, 0, 2, 3, 1);

    const DialogButtons buttons = makeDialogButtons(this);
    BtnOK = buttons.ok;
    BtnCancel = buttons.cancel;
    BtnHelp = buttons.help;
    // Only OK is made the default, so Enter presses OK.
    BtnOK->setDefault(true);
    grid->addLayout(buttons.row, 3, 0, 1, 3);

    connect(LstBoxNewFreq, &QListWidget::itemClicked, this, [this] { LstBoxNewFreqClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    // A preset stores three values in this order: rate text, channel index, bits index. The
    // list-click handler below reads them back as positions 1, 2 and 3.
    PresetManagerPro->setButtonAddOnClick([this](TPresetManagerPro& p) {
        p.AddNewPresetValue(EditNewFreq->text());
        p.AddNewPresetValue(QString::number(channels_->checkedId()));
        p.AddNewPresetValue(QString::number(bits_->checkedId()));
    });
    PresetManagerPro->setListBoxOnClick([this](TPresetManagerPro& p) {
        int channel = 0, bits = 0;
        p.GetSelectedInteger(2, channel, 0);
        p.GetSelectedInteger(3, bits, 0);
        setValues(p.GetSelectedValue(1), channel, bits);
    });
    // Index 1 in both pairs means stereo and 16 bits.
    setValues(QStringLiteral("44100"), 1, 1);
}

void TDlgNewFile::setValues(const QString& rate, int channelIndex, int bitsIndex) {
    EditNewFreq->setText(rate);
    channels_->button(indexOrZero(channelIndex))->setChecked(true);
    bits_->button(indexOrZero(bitsIndex))->setChecked(true);
}

int TDlgNewFile::Execute(TWaveFormatRecord& Format) {
    // result_ is reset on every run, so closing without OK returns 1 even if an earlier run ended
    // with OK.
    result_ = 1;
    PresetManagerPro->LoadPresets(iniFileName_, QLatin1String(kPresetSection));
    PresetManagerPro->setLanguage(TPresetManagerPro::Chinese);
    // A stored default replaces the initial or previous values before the dialog is shown.
    if (!PresetManagerPro->itemDefault().isEmpty()) {
        int channel = 0, bits = 0;
        PresetManagerPro->GetItemDefaultInteger(2, channel, 0);
        PresetManagerPro->GetItemDefaultInteger(3, bits, 0);
        setValues(PresetManagerPro->GetItemDefaultValue(1), channel, bits);
    }
    EditNewFreq->setFocus();
    exec();
    // These steps run after every close, including Cancel, so the values showing at close become
    // the new default.
    PresetManagerPro->ClearItemDefault();
    PresetManagerPro->AddItemDefaultValue(EditNewFreq->text());
    PresetManagerPro->AddItemDefaultValue(QString::number(channels_->checkedId()));
    PresetManagerPro->AddItemDefaultValue(QString::number(bits_->checkedId()));
    PresetManagerPro->CommitItemDefault();
    PresetManagerPro->SavePresets();
    if (result_ == 0) Format = format_;
    return result_;
}

void TDlgNewFile::LstBoxNewFreqClick() {
    const QList<QListWidgetItem*> selected = LstBoxNewFreq->selectedItems();
    if (!selected.isEmpty()) EditNewFreq->setText(selected.first()->text());
}

void TDlgNewFile::BtnOKClick() {
    const std::optional<int32_t> rate = parseTypedRate(EditNewFreq->text().toStdString());
    // Button ids 0 and 1 become 1 or 2 channels and 8 or 16 bits. For example, id 1 gives 2
    // channels and (1 + 1) * 8 = 16 bits.
    const uint32_t channels = uint32_t(channels_->checkedId() + 1), bits = uint32_t(bits_->checkedId() + 1) * 8;
    const std::optional<TWaveFormatRecord> format = rate ? checkedFormat(*rate, channels, bits) : std::nullopt;
    if (!format) {
        prompts_.message(QString::fromUtf8(kErrorCaption), QStringLiteral("输入的频率不正确！"), PromptIcon::Error);
        return;
    }
    // The question is asked only above 48000. Any answer other than Yes returns and leaves the
    // dialog open with result_ still 1.
    if (*rate > 48000 &&
        prompts_.ask({QString::fromUtf8(kWarningCaption),
                      QStringLiteral("使用大于48000赫兹的频率可能无法正确播放，继续吗？"), PromptIcon::Warning,
                      PromptButtons::YesNo, std::nullopt, std::nullopt}) != PromptAnswer::Yes)
        return;
    format_ = *format;
    result_ = 0;
    accept();
}

void TDlgNewFile::BtnHelpClick() { showHelpContext(kHelpContext, prompts_); }

} // namespace velmor
