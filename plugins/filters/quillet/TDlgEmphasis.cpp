/*
 * Builds the emphasis dialog: a level track bar per channel with its text, the channel buttons, a
 * two-value preset manager and OK. A bar position from 0 to kLevelMax becomes the level k =
 * position / maximum. On OK both levels go with the channel choice to an EmphasisKernel that walks
 * the selection. The presets and the stored defaults hold the two positions as integers, and
 * restore accepts them only as a pair.
 */
#include "TDlgEmphasis.h"

#include "EmphasisKernel.h"
#include "LevelTexts.h"
#include "TPresetManagerPro.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace velmor::filters {

namespace {

// With 10000 steps, k moves in steps of 0.0001.
constexpr int kLevelMax = 10000;

QSlider* levelBar(QWidget* parent, const QString& name, QLabel* text, QRect at) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setRange(0, kLevelMax);
    bar->setValue(0);
    bar->setTickPosition(QSlider::NoTicks);
    bar->setGeometry(at);
    // Each move rewrites the bar's text from its position and kLevelMax.
    QObject::connect(bar, &QSlider::valueChanged, text, [text](int position) {
        text->setText(QString::fromStdString(emphasisLevelText(position, kLevelMax)));
    });
    return bar;
}

} // namespace

TDlgEmphasis::TDlgEmphasis(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({QStringLiteral("强调"), QStringLiteral("强调..."), 1103, QStringLiteral("Emphasis")});
    setResetsProgressOnShow(false);
    setWindowTitle(QStringLiteral("强调"));
    setFixedSize(402, 246);

    // Builds one channel's group. The caption label goes 16 pixels above the bar, and the
    // out-references fill the dialog's members.
    auto side = [this](const QString& group, const QString& caption, QRect at, const QString& bar, const QString& text,
                       int top, QGroupBox*& box, QSlider*& slider, QLabel*& label) {
        box = new QGroupBox(caption, this);
        box->setObjectName(group);
        box->setGeometry(at);
        auto* name = new QLabel(QStringLiteral("级数(&L)"), box);
        name->move(8, top - 16);
        label = new QLabel(QStringLiteral("0.0"), box);
        label->setObjectName(text);
        label->setGeometry(168, top, 40, 16);
        // The text label is made first because the bar's valueChanged connection needs it.
        slider = levelBar(box, bar, label, QRect(8, top, 153, 17));
        name->setBuddy(slider);
    };
    side(QStringLiteral("GroupBoxLeft"), QStringLiteral("选择左声道强调参数(&L):"), QRect(8, 8, 225, 97),
         QStringLiteral("TrackBarLeftLevel"), QStringLiteral("StaticTextLeftLevel"), 44, GroupBoxLeft,
         TrackBarLeftLevel, StaticTextLeftLevel);
    side(QStringLiteral("GroupBoxRight"), QStringLiteral("选择右声道强调参数(&R):"), QRect(8, 110, 225, 99),
         QStringLiteral("TrackBarRightLevel"), QStringLiteral("StaticTextRightLevel"), 48, GroupBoxRight,
         TrackBarRightLevel, StaticTextRightLevel);

    const ChannelButtons channels = makeChannelGroup(
        QStringLiteral("GrpBoxSelectChannel"), QStringLiteral("选择操作声道(&C)"), QRect(240, 120, 157, 89),
        QStringLiteral("RdoBtn"), QPoint(16, 20), 130, GroupBoxLeft, GroupBoxRight);
    RdoBtnBothChannel = channels.both;
    RdoBtnLeftChannel = channels.left;
    RdoBtnRightChannel = channels.right;
    setMonoDisablesRightGroup(true);

    // The first callback adds the two positions as new preset values; the second reads items 1 and
    // 2 of the chosen preset.
    makePresetManager(
        QRect(240, 8, 157, 105),
        [this](TPresetManagerPro& p) {
            p.AddNewPresetValue(QString::number(TrackBarLeftLevel->value()));
            p.AddNewPresetValue(QString::number(TrackBarRightLevel->value()));
        },
        [this](TPresetManagerPro& p) { restore(p.GetSelectedValue(1), p.GetSelectedValue(2)); });
    makeButtons({QStringLiteral("ButtonOk"), QStringLiteral("ButtonCancel"), QStringLiteral("ButtonHelp")},
                {QRect(152, 216, 75, 25), QRect(236, 216, 75, 25), QRect(320, 216, 75, 25)},
                [this] { ButtonOkClick(); });
}

void TDlgEmphasis::prepare() {
    // Only mono documents force both channels and lock the choice.
    if (document()->Format.Channels != 1) return;
    RdoBtnBothChannel->setChecked(true);
    RdoBtnBothChannel->setEnabled(false);
}

void TDlgEmphasis::restore(const QString& left, const QString& right) {
    // If either text is not a whole number, both bars go to 0, so a half-readable pair never sets
    // one side alone.
    bool leftOk = false, rightOk = false;
    const int l = left.toInt(&leftOk), r = right.toInt(&rightOk);
    TrackBarLeftLevel->setValue(leftOk && rightOk ? l : 0);
    TrackBarRightLevel->setValue(leftOk && rightOk ? r : 0);
}

void TDlgEmphasis::ApplyDefaults() {
    restore(PresetManagerPro->GetItemDefaultValue(1), PresetManagerPro->GetItemDefaultValue(2));
}

void TDlgEmphasis::StoreDefaults() {
    // The stored default is cleared, refilled with the two positions, then committed.
    PresetManagerPro->ClearItemDefault();
    PresetManagerPro->AddItemDefaultValue(QString::number(TrackBarLeftLevel->value()));
    PresetManagerPro->AddItemDefaultValue(QString::number(TrackBarRightLevel->value()));
    PresetManagerPro->CommitItemDefault();
}

void TDlgEmphasis::ButtonOkClick() {
    // Dividing by the bar's maximum gives k. For example, position 2500 of 10000 gives 0.25.
    const double left = double(TrackBarLeftLevel->value()) / TrackBarLeftLevel->maximum();
    const double right = double(TrackBarRightLevel->value()) / TrackBarRightLevel->maximum();
    EmphasisKernel kernel(frameShape(), channelChoice(), left, right);
    runEffect([&] { return walkSelection(link(), kernel); });
    closeAfterOk();
}

} // namespace velmor::filters
