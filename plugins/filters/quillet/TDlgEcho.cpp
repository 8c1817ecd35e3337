/*
 * Builds the echo dialog and, on OK, checks its three boxes and runs the effect. BtnOKClick tests
 * the decay, the count and the delay in that order and passes rounded values to echo. echo takes a
 * two-second transfer buffer and computes the undo range. An EchoRun then holds a dry copy in a
 * host temporary file, adds the echoes over that range, and turns a failure into the result.
 */
#include "TDlgEcho.h"

#include "EchoKernel.h"
#include "EchoRun.h"
#include "EffectBoxes.h"
#include "TPresetManagerPro.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace velmor::filters {

TDlgEcho::TDlgEcho(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({QStringLiteral("回声"), QStringLiteral("回音效果"), 1302, QStringLiteral("Echo")});
    setWindowTitle(QStringLiteral("回音效果"));
    setFixedSize(373, 181);

    auto* settings = new QGroupBox(QStringLiteral("声音设置(&S)"), this);
    settings->setObjectName(QStringLiteral("GrpBoxSetting"));
    settings->setGeometry(6, 4, 201, 141);
    EditIntensity =
        makeSpinEdit(settings, QStringLiteral("EditIntensity"), {vtFloat, 0, 100, 0.01L, 0, 70}, QRect(80, 20, 77, 25));
    EditDelayTime =
        makeSpinEdit(settings, QStringLiteral("EditDelayTime"), {vtInt, 10, 10000, 1, 0, 400}, QRect(80, 48, 77, 25));
    EditEchoes =
        makeSpinEdit(settings, QStringLiteral("EditEchoes"), {vtInt, 1, 1000, 1, 0, 20}, QRect(80, 76, 77, 25));
    makeLabel(settings, QStringLiteral("LBIntensity"), QStringLiteral("衰减率(&I)"), QPoint(20, 22), EditIntensity);
    makeLabel(settings, QStringLiteral("LBPercent"), QStringLiteral("%"), QPoint(163, 22));
    makeLabel(settings, QStringLiteral("LBDelayTime"), QStringLiteral("延时(&D)"), QPoint(32, 50), EditDelayTime);
    makeLabel(settings, QStringLiteral("LBms"), QStringLiteral("毫秒"), QPoint(163, 52));
    makeLabel(settings, QStringLiteral("LBEchoes"), QStringLiteral("回音层次(&E)"), QPoint(8, 82), EditEchoes);
    ChkBoxDivideMix = new QCheckBox(QStringLiteral("衰减混合(&M)"), settings);
    ChkBoxDivideMix->setObjectName(QStringLiteral("ChkBoxDivideMix"));
    ChkBoxDivideMix->setGeometry(20, 112, 153, 17);

    makePresetManager(
        QRect(212, 4, 157, 141), 4, [this] { return values(); },
        [this](const QStringList& chosen) { restore(chosen); });
    QPushButton* ok = makeButtons({QStringLiteral("BtnOK"), QStringLiteral("BtnCancel"), QStringLiteral("BtnHelp")},
                                  {QRect(146, 153, 69, 23), QRect(222, 153, 69, 23), QRect(298, 153, 69, 23)},
                                  [this] { BtnOKClick(); });
    ok->setFocus();
}

QStringList TDlgEcho::values() {
    return {EditIntensity->Text(), EditDelayTime->Text(), EditEchoes->Text(), flagText(ChkBoxDivideMix->isChecked())};
}

// Each box takes a stored text only if it reads as a whole number and otherwise keeps its
// position. Only "1" ticks the divide-mix box, so a missing value clears it.
void TDlgEcho::restore(const QStringList& v) {
    TTrackBarSpinEdit* boxes[] = {EditIntensity, EditDelayTime, EditEchoes};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int n = v.value(i).trimmed().toInt(&ok);
        if (ok) boxes[i]->setPosition(n);
    }
    ChkBoxDivideMix->setChecked(v.value(3) == QStringLiteral("1"));
}

void TDlgEcho::ApplyDefaults() { restore(storedValues(4)); }

void TDlgEcho::StoreDefaults() { storeValues(values()); }

void TDlgEcho::BtnOKClick() {
    const auto intensity = boxNumber(EditIntensity);
    const auto echoes = boxNumber(EditEchoes);
    const auto delay = boxNumber(EditDelayTime);
    const uint32_t rate = document()->Format.SamplesPerSec;
    // Only the first failing check shows its message; the effect runs only when all three pass.
    if (!intensity || *intensity < 0 || *intensity > 100)
        showParameterError(QStringLiteral("衰减率应在0到100之间。"));
    else if (!echoes || *echoes < 1)
        showParameterError(QStringLiteral("回音层次必须大于等于1"));
    else if (!delay || std::trunc(*delay) != *delay || std::fabs(*delay) > 1e9L ||
             echoDelayFrames(int64_t(*delay), rate) < 1)
        showParameterError(QStringLiteral("回音延迟数值无效"));
    else
        echo(RoundHalfEven(*intensity), echoDelayFrames(int64_t(*delay), rate), RoundHalfEven(*echoes));
    closeAfterOk();
}

void TDlgEcho::echo(int64_t intensity, int64_t delayFrames, int64_t echoes) {
    const TWaveObjectInfoAndData& d = *document();
    // AvgBytesPerSec doubled: a buffer for two seconds of audio.
    const uint32_t bufferSize = 2 * d.Format.AvgBytesPerSec;
    WorkBuffer transfer(blocks(), bufferSize);
    if (!transfer.data()) {
        showParameterError(QStringLiteral("内存不足!"));
        return;
    }
    // The delay goes from frames to bytes through BlockAlign. For example, 100 frames of 16-bit
    // stereo data, with a BlockAlign of 4, are 400 bytes.
    const EchoSettings settings{echoGain(intensity), delayFrames * d.Format.BlockAlign, echoes,
                                ChkBoxDivideMix->isChecked()};
    const EchoRange range = echoUndoRange(d.Region.SelStart, d.Region.SelLength, d.DataLength, settings.delayBytes,
                                          echoes, d.Format.BlockAlign);
    // The first echo starts past the data end: nothing changes, nothing to undo.
    if (range.length <= 0) return;

    // The host reserves a temporary file name with the "QZ_" prefix for the dry copy.
    const std::string copyName = link().host().tempFileName("QZ_", 5, "TMP");
    EchoRun run(link(), blocks(), copyName, transfer.data(), bufferSize, settings);
    // A failure to make or fill the copy ends the run with its message before the document
    // changes.
    if (!run.prepare()) {
        showParameterError(QString::fromUtf8(echoFailureText(run.failure())));
        return;
    }
    // The effect runs only over the computed undo range, not the whole document.
    runEffectOver(uint32_t(range.start), uint32_t(range.length), [&] { return run.echoes(); });
    if (run.failure() != EchoFailure::None) {
        showParameterError(QString::fromUtf8(echoFailureText(run.failure())));
        // The result is prAborted when an undo item was recorded, prFailed when mixing had started
        // without one, and prCancelled otherwise.
        FResult = link().undoRecorded() ? prAborted : run.mixingBegan() ? prFailed : prCancelled;
    }
}

} // namespace velmor::filters
