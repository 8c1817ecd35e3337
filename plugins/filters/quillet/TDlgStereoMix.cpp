/*
 * Builds the shared L+R, L-R and R-L dialog from a per-mix layout table: two groups of coefficient
 * boxes with a halving box, a channel-choice group, the preset manager and the buttons. OK reads
 * each side's two coefficients as fractions of 100 and runs StereoMixKernel over the selection.
 * values and restore exchange six strings: the new left side's two coefficients and halving flag,
 * then the same three for the new right side.
 */
#include "TDlgStereoMix.h"

#include "EffectBoxes.h"
#include "TPresetManagerPro.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace velmor::filters {

namespace {

// Layout and identity for one mix; the field order must match the aggregate initialisers in
// formOf.
struct MixForm {
    QString caption, undoCaption, section;
    int helpContext;
    int clientHeight, presetHeight, rightTop, channelTop, buttonTop, radioWidth;
    std::array<int, 3> buttonLefts;
};

MixForm formOf(StereoMix mix) {
    switch (mix) {
    case StereoMix::LPlusR:
        // In order: title, undo caption, preset section, help context, client height, preset
        // height, right group top, channel group top, button top, radio width, and the three
        // button x positions.
        return {"L+R", "左右相加", "StereoLPlusR", 1504, 322, 285, 104, 204, 295, 136, {126, 206, 286}};
    case StereoMix::LMinusR:
        return {"L-R", "左减右", "StereoLMinusR", 1505, 322, 281, 104, 204, 295, 136, {122, 202, 282}};
    case StereoMix::RMinusL:
        // RMinusL, and any value outside the three cases, falls through to the final return.
        break;
    }
    return {"R-L", "右减左", "StereoRMinusL", 1506, 326, 289, 108, 208, 299, 140, {124, 204, 284}};
}

} // namespace

TDlgStereoMix::Side TDlgStereoMix::makeSide(const QString& name, const QString& caption, int top) {
    Side s{};
    s.group = new QGroupBox(caption, this);
    s.group->setObjectName(QStringLiteral("GrpBox") + name);
    s.group->setGeometry(4, top, 161, 97);
    // Both coefficient boxes of a side share this setup, whose range is -100 to 100.
    const SpinSetup coefficient{vtFloat, -100, 100, 0.01L, 2, 100};
    s.fromLeft = makeSpinEdit(s.group, QStringLiteral("Edit%1MixLeft").arg(name), coefficient, QRect(44, 16, 93, 25));
    s.fromRight = makeSpinEdit(s.group, QStringLiteral("Edit%1MixRight").arg(name), coefficient, QRect(44, 44, 93, 25));
    makeLabel(s.group, QStringLiteral("LB%1MixLeft").arg(name), QStringLiteral("左(&L):"), QPoint(7, 17), s.fromLeft);
    makeLabel(s.group, QStringLiteral("LB%1MixRight").arg(name), QStringLiteral("右(&R):"), QPoint(7, 47), s.fromRight);
    makeLabel(s.group, QStringLiteral("LB%1MixLeftP").arg(name), QStringLiteral("%"), QPoint(145, 19));
    makeLabel(s.group, QStringLiteral("LB%1MixRightP").arg(name), QStringLiteral("%"), QPoint(145, 48));
    s.halve = new QCheckBox(QStringLiteral("衰减(&D)"), s.group);
    s.halve->setObjectName(QStringLiteral("ChkBoxDivide") + name);
    s.halve->setGeometry(8, 74, 141, 17);
    return s;
}

TDlgStereoMix::TDlgStereoMix(StereoMix mix, QWidget* parent) : TDialogPublicFilter(parent), mix_(mix) {
    const MixForm f = formOf(mix);
    // The undo caption also serves as the redo caption with "..." appended; the section names
    // where presets are kept.
    setIdentity({f.undoCaption, f.undoCaption + QStringLiteral("..."), f.helpContext, f.section});
    setWindowTitle(f.caption);
    setFixedSize(357, f.clientHeight);
    sides_[0] = makeSide(QStringLiteral("NewLeft"), QStringLiteral("新左声道(&L)"), 4);
    sides_[1] = makeSide(QStringLiteral("NewRight"), QStringLiteral("新右声道(&R)"), f.rightTop);
    makeChannelGroup(QStringLiteral("GrpBoxSelectChannel"), QStringLiteral("选择结果输出声道(&C)"),
                     QRect(4, f.channelTop, 161, 85), QStringLiteral("RdoBtn"), QPoint(12, 17), f.radioWidth,
                     sides_[0].group, sides_[1].group);
    makePresetManager(
        QRect(172, 4, 181, f.presetHeight), 6, [this] { return values(); },
        [this](const QStringList& chosen) { restore(chosen); });
    const QSize size(69, 23);
    QPushButton* ok = makeButtons({QStringLiteral("BtnOK"), QStringLiteral("BtnCancel"), QStringLiteral("BtnHelp")},
                                  {QRect(QPoint(f.buttonLefts[0], f.buttonTop), size),
                                   QRect(QPoint(f.buttonLefts[1], f.buttonTop), size),
                                   QRect(QPoint(f.buttonLefts[2], f.buttonTop), size)},
                                  [this] { BtnOKClick(); });
    ok->setFocus();
}

QString TDlgStereoMix::refusal(const TWaveObjectInfoAndData& d) const {
    return d.Format.Channels == 1 ? QStringLiteral("本功能只对双声道数据有效！") : QString();
}

QStringList TDlgStereoMix::values() {
    QStringList v;
    // Three strings per side, which restore reads back at indices 3 * i, 3 * i + 1 and 3 * i + 2.
    for (Side& s : sides_) v << s.fromLeft->Text() << s.fromRight->Text() << flagText(s.halve->isChecked());
    return v;
}

void TDlgStereoMix::restore(const QStringList& v) {
    for (int i = 0; i < 2; ++i) {
        // A missing index yields an empty text, so a short list leaves the later boxes empty.
        sides_[i].fromLeft->setText(v.value(3 * i));
        sides_[i].fromRight->setText(v.value(3 * i + 1));
        // The box is checked only when the stored text is exactly "1".
        sides_[i].halve->setChecked(v.value(3 * i + 2) == QStringLiteral("1"));
    }
}

void TDlgStereoMix::ApplyDefaults() {
    // First use: nothing stored, and the form's coefficients stay (empty boxes would mix silence).
    if (PresetManagerPro->itemDefault().isEmpty()) return;
    restore(storedValues(6));
}

void TDlgStereoMix::StoreDefaults() { storeValues(values()); }

void TDlgStereoMix::BtnOKClick() {
    std::array<StereoMixSide, 2> mixSides{};
    const QString messages[2] = {QStringLiteral("左通道混合比例数值错误！"),
                                 QStringLiteral("右通道混合比例数值错误！")};
    for (int i = 0; i < 2; ++i) {
        // The left side is checked before the right, and the first side with a text that is not a
        // number stops OK with its own message.
        const auto a = boxNumber(sides_[i].fromLeft);
        const auto b = boxNumber(sides_[i].fromRight);
        if (!a || !b) {
            showParameterError(messages[i]);
            closeAfterOk();
            return;
        }
        // Percent becomes a fraction, so 50 gives 0.5f and -100 gives -1.0f; a checked halving box
        // gives a divisor of 2, otherwise 1.
        mixSides[i] = {float(*a / 100), float(*b / 100), sides_[i].halve->isChecked() ? 2 : 1};
    }
    StereoMixKernel kernel(frameShape(), mix_, mixSides[0], mixSides[1], channelChoice());
    runEffect([&] { return walkSelection(link(), kernel); });
    closeAfterOk();
}

} // namespace velmor::filters
