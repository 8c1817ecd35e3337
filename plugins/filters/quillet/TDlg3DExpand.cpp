/*
 * Builds the three-D expansion dialog and runs the effect. The form holds a width, a depth and a
 * check box, which go to the presets box and the stored defaults as three values in that order. OK
 * checks both numbers as percentages and derives a kernel from the width and a byte delay from the
 * depth. It then rewrites only the part of the selection the delay still reaches, either in memory
 * or through two host buffers.
 */
#include "TDlg3DExpand.h"

#include "EffectBoxes.h"
#include "ExpandWalk.h"
#include "TPresetManagerPro.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace velmor::filters {

TDlg3DExpand::TDlg3DExpand(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({QStringLiteral("三维扩展"), QStringLiteral("三维扩展效果"), 1301, QStringLiteral("3DExpand")});
    setWindowTitle(QStringLiteral("三维扩展效果"));
    setFixedSize(362, 173);

    auto* settings = new QGroupBox(QStringLiteral("三维设置(D)"), this);
    settings->setObjectName(QStringLiteral("GrpBox3DSettings"));
    settings->setGeometry(4, 4, 189, 133);
    const SpinSetup percent{vtFloat, 0, 100, 0.01L, 2, 15};
    EditAreaWidth = makeSpinEdit(settings, QStringLiteral("EditAreaWidth"), percent, QRect(80, 20, 65, 25));
    EditAreaDepth = makeSpinEdit(settings, QStringLiteral("EditAreaDepth"), percent, QRect(80, 60, 65, 25));
    makeLabel(settings, QStringLiteral("LBAreaWidth"), QStringLiteral("音场广度(&W)"), QPoint(8, 26), EditAreaWidth);
    makeLabel(settings, QStringLiteral("LBAreaDepth"), QStringLiteral("音场深度(&S)"), QPoint(8, 66), EditAreaDepth);
    makeLabel(settings, QString(), QStringLiteral("%"), QPoint(155, 26));
    makeLabel(settings, QString(), QStringLiteral("%"), QPoint(155, 66));
    ChkBoxDivideMix = new QCheckBox(QStringLiteral("衰减混合(&M)"), settings);
    ChkBoxDivideMix->setObjectName(QStringLiteral("ChkBoxDivideMix"));
    ChkBoxDivideMix->setGeometry(16, 100, 165, 17);

    makePresetManager(
        QRect(200, 4, 157, 133),
        [this](TPresetManagerPro& p) {
            p.AddNewPresetValue(EditAreaWidth->Text());
            p.AddNewPresetValue(EditAreaDepth->Text());
            // Third preset value: the box's state as text, which restore reads back by comparing
            // with "1".
            p.AddNewPresetValue(flagText(ChkBoxDivideMix->isChecked()));
        },
        [this](TPresetManagerPro& p) { restore(p.GetSelectedValue(1), p.GetSelectedValue(2), p.GetSelectedValue(3)); });
    QPushButton* ok = makeButtons({QStringLiteral("BtnOK"), QStringLiteral("BtnCancel"), QStringLiteral("BtnHelp")},
                                  {QRect(134, 145, 69, 23), QRect(210, 145, 69, 23), QRect(286, 145, 69, 23)},
                                  [this] { BtnOKClick(); });
    ok->setFocus();
}

QString TDlg3DExpand::refusal(const TWaveObjectInfoAndData& d) const {
    // Exactly two channels are required. An empty document is refused here too, so it gets this
    // box instead of Execute's silent return.
    return d.DataLength == 0 || d.Format.Channels != 2 ? QStringLiteral("本功能对单声道无效") : QString();
}

void TDlg3DExpand::restore(const QString& width, const QString& depth, const QString& divide) {
    EditAreaWidth->setText(width);
    EditAreaDepth->setText(depth);
    // Any text other than "1" unchecks the box.
    ChkBoxDivideMix->setChecked(divide == QStringLiteral("1"));
}

void TDlg3DExpand::ApplyDefaults() {
    // First use: nothing stored, and the form's values stay.
    if (PresetManagerPro->itemDefault().isEmpty()) return;
    restore(PresetManagerPro->GetItemDefaultValue(1), PresetManagerPro->GetItemDefaultValue(2),
            PresetManagerPro->GetItemDefaultValue(3));
}

void TDlg3DExpand::StoreDefaults() {
    PresetManagerPro->ClearItemDefault();
    PresetManagerPro->AddItemDefaultValue(EditAreaWidth->Text());
    PresetManagerPro->AddItemDefaultValue(EditAreaDepth->Text());
    PresetManagerPro->AddItemDefaultBool(ChkBoxDivideMix->isChecked());
    PresetManagerPro->CommitItemDefault();
}

void TDlg3DExpand::BtnOKClick() {
    const auto width = boxNumber(EditAreaWidth);
    const auto depth = boxNumber(EditAreaDepth);
    // Width is checked first, so when both values are wrong only the width's box shows. A failed
    // check still ends in closeAfterOk, with FResult left at prCancelled.
    if (!width || *width < 0 || *width > 100)
        showParameterError(QStringLiteral("音场广度是百分比"));
    else if (!depth || *depth < 0 || *depth > 100)
        showParameterError(QStringLiteral("音场深度是百分比"));
    else
        expand(*width, *depth);
    closeAfterOk();
}

void TDlg3DExpand::expand(long double width, long double depth) {
    const TWaveObjectInfoAndData& d = *document();
    const ExpandKernel kernel(frameShape(), expandFraction(width));
    // Delay frames times bytes per frame: 441 frames of 16-bit stereo (BlockAlign 4) give 1764
    // bytes.
    const int64_t delayBytes = expandDelayFrames(d.Format.SamplesPerSec, depth) * d.Format.BlockAlign;
    // The range in bytes follows from the selection, the data length and the delay; its start and
    // length bound the undo item.
    const ExpandRange range = expandRange(d.Region.SelStart, d.Region.SelLength, d.DataLength, delayBytes);
    // The delay reaches the data end: nothing to rewrite, nothing to undo.
    if (range.length == 0) return;
    // In-memory data is rewritten directly; otherwise the data is reached through the host's
    // blocks with two buffers of the document's BufferSize.
    if (d.InMemory) {
        runEffectOver(uint32_t(range.start), uint32_t(range.length),
                      [&] { return expandInMemory(link(), kernel, delayBytes, range.length); });
        return;
    }
    WorkBuffer source(blocks(), d.BufferSize), dest(blocks(), d.BufferSize);
    // If either buffer is missing, an error box shows and prFailed is set directly, since no run
    // took place.
    if (!source.data() || !dest.data()) {
        showParameterError(QStringLiteral("内存不足"));
        FResult = prFailed;
        return;
    }
    runEffectOver(uint32_t(range.start), uint32_t(range.length), [&] {
        return expandBlockWise(link(), blocks(), source.data(), dest.data(), kernel, delayBytes, range.length);
    });
}

} // namespace velmor::filters
