/*
 * Builds the DC bias dialog and runs its measurement and its effect. Each channel has a side: a
 * group with the measured and chosen offset texts, a track bar over ±fullScale_ and an auto-adjust
 * box; below them sit the segment settings, the channel buttons, the presets and OK. ApplyDefaults
 * takes fullScale_ from the frame shape and restores the stored values. prepare runs Measure,
 * which reads the segment length, walks the selection with DcMeasure, fills offsets_ and moves the
 * ticked bars to the negated offsets. OK hands both bar values to a DcShiftKernel and walks the
 * selection.
 */
#include "TDlgDCBias.h"

#include "DcBiasKernel.h"
#include "SelectionReader.h"
#include "TPresetManagerPro.h"
#include "TTrackBarSpinEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

namespace velmor::filters {

// Builds one channel's side. The suffix ends every child's object name. The bar's range uses
// fullScale_ as it stands during construction, so ApplyDefaults and Measure set the range again
// once the frame shape is known.
TDlgDCBias::Side TDlgDCBias::makeSide(const QString& suffix, const QString& caption, QRect at) {
    Side s{};
    s.group = new QGroupBox(caption, this);
    s.group->setObjectName(QStringLiteral("GroupBox") + suffix);
    s.group->setGeometry(at);
    auto label = [&s](const QString& name, const QString& text, int left, int top) {
        auto* l = new QLabel(text, s.group);
        l->setObjectName(name);
        l->setGeometry(left, top, 140, 18);
        return l;
    };
    label(QStringLiteral("StaticTextCurrent") + suffix, QStringLiteral("目前偏移："), 8, 16);
    s.current = label(QStringLiteral("StaticTextCurrentOffset") + suffix, QStringLiteral("0.000%"), 112, 16);
    QLabel* selected = label(QStringLiteral("LabelSelected") + suffix, QStringLiteral("选择调整系数："), 8, 40);
    s.selected = label(QStringLiteral("StaticTextSelectedOffset") + suffix, QStringLiteral("0.000%"), 112, 40);
    s.bar = new QSlider(Qt::Horizontal, s.group);
    s.bar->setObjectName(QStringLiteral("TrackBarOffset") + suffix);
    s.bar->setGeometry(8, 64, 241, 17);
    s.bar->setRange(-fullScale_, fullScale_);
    s.bar->setPageStep(suffix == QStringLiteral("Left") ? 50 : 5);
    selected->setBuddy(s.bar);
    s.autoAdjust = new QCheckBox(QStringLiteral("根据计算值自动调整"), s.group);
    s.autoAdjust->setObjectName(QStringLiteral("CheckBoxAutoAdjust") + suffix);
    s.autoAdjust->setGeometry(8, 88, 200, 18);
    // The boxes start ticked, so a first opening with nothing stored follows the measurement.
    s.autoAdjust->setChecked(true);
    QLabel* text = s.selected;
    // The lambda captures the label pointer rather than s, because s is a local that is returned
    // by copy; a reference to it would dangle.
    connect(s.bar, &QSlider::valueChanged, this, [this, text](int v) { text->setText(percentText(v)); });
    return s;
}

TDlgDCBias::TDlgDCBias(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({QStringLiteral("直流偏移"), QStringLiteral("直流偏移..."), 1006, QStringLiteral("DCBias")});
    setWindowTitle(QStringLiteral("直流偏移"));
    setFixedSize(434, 359);
    sides_[0] = makeSide(QStringLiteral("Left"), QStringLiteral("左声道"), QRect(8, 8, 257, 113));
    sides_[1] = makeSide(QStringLiteral("Right"), QStringLiteral("右声道"), QRect(8, 128, 257, 113));
    for (int ch = 0; ch < 2; ++ch) {
        // The user's click: ticked takes the negated measurement, cleared goes to 0.
        connect(sides_[ch].autoAdjust, &QCheckBox::clicked, this,
                [this, ch](bool on) { sides_[ch].bar->setValue(on ? -offsets_[ch] : 0); });
    }

    auto* settings = new QGroupBox(QStringLiteral("设置"), this);
    settings->setObjectName(QStringLiteral("GroupBoxSettings"));
    settings->setGeometry(8, 248, 421, 73);
    RadioButtonNoSegment = new QRadioButton(QStringLiteral("不分段(&N)"), settings);
    RadioButtonNoSegment->setObjectName(QStringLiteral("RadioButtonNoSegment"));
    RadioButtonNoSegment->setGeometry(8, 20, 80, 18);
    auto* warning = new QLabel(QStringLiteral("- 对于较长的音频可能会导致计算出错，不建议使用。"), settings);
    warning->setObjectName(QStringLiteral("Label1"));
    warning->setGeometry(88, 22, 320, 16);
    RadioButtonSegment = new QRadioButton(QStringLiteral("分段(&S)   分段时间："), settings);
    RadioButtonSegment->setObjectName(QStringLiteral("RadioButtonSegment"));
    RadioButtonSegment->setGeometry(8, 46, 140, 18);
    EditSegmentLength = new TTrackBarSpinEdit(settings);
    EditSegmentLength->setObjectName(QStringLiteral("EditSegmentLength"));
    EditSegmentLength->setValueType(vtInt);
    EditSegmentLength->setMin(1);
    EditSegmentLength->setMax(1000);
    EditSegmentLength->setIncrement(1);
    EditSegmentLength->setDigits(0);
    EditSegmentLength->setDefaultPosition(50);
    EditSegmentLength->setPosition(50);
    EditSegmentLength->setGeometry(148, 42, 69, 25);
    auto* ms = new QLabel(QStringLiteral("ms"), settings);
    ms->setObjectName(QStringLiteral("StaticText1"));
    ms->setGeometry(220, 46, 16, 16);
    auto* recalc = new QPushButton(QStringLiteral("重新计算"), settings);
    recalc->setObjectName(QStringLiteral("ButtonSegmentRecalc"));
    recalc->setGeometry(236, 40, 75, 25);
    // Measures again with the segment settings as they are now; ticked bars follow the new result.
    connect(recalc, &QPushButton::clicked, this, [this] { Measure(); });
    RadioButtonNoSegment->setChecked(true);
    EditSegmentLength->setEnabled(false);
    // The segment box is enabled only while segmenting is chosen. Focus moves only when the dialog
    // is visible, so a restore done while it is hidden does not take focus.
    connect(RadioButtonSegment, &QRadioButton::toggled, this, [this](bool on) {
        EditSegmentLength->setEnabled(on);
        if (on && isVisible()) EditSegmentLength->setFocus();
    });

    const ChannelButtons channels = makeChannelGroup(
        QStringLiteral("GrpBoxSelectChannel"), QStringLiteral("选择操作声道"), QRect(272, 152, 157, 89),
        QStringLiteral("RdoBtn"), QPoint(16, 20), 130, sides_[0].group, sides_[1].group);
    RdoBtnBothChannel = channels.both;
    RdoBtnLeftChannel = channels.left;
    RdoBtnRightChannel = channels.right;
    setMonoDisablesRightGroup(true);

    // The six values from values() feed both the presets and the stored defaults, in the order
    // that restore reads them.
    makePresetManager(
        QRect(272, 8, 157, 137), 6, [this] { return values(); },
        [this](const QStringList& chosen) { restore(chosen); });
    makeButtons({QStringLiteral("ButtonOk"), QStringLiteral("ButtonCancel"), QStringLiteral("ButtonHelp")},
                {QRect(184, 328, 75, 25), QRect(268, 328, 75, 25), QRect(352, 328, 75, 25)},
                [this] { ButtonOkClick(); });
}

QString TDlgDCBias::percentText(int32_t value) const {
    // For example, with fullScale_ 32767 a value of 328 gives 328 / 32767 × 100 = 1.00101, shown
    // as "1.001%".
    return QString::asprintf("%.3f%%", double(value) / fullScale_ * 100);
}

QStringList TDlgDCBias::values() const {
    // The order is the left position, the left box, the right position, the right box, "1" for no
    // segmenting, and the segment text.
    return {QString::number(sides_[0].bar->value()),       sides_[0].autoAdjust->isChecked() ? "1" : "0",
            QString::number(sides_[1].bar->value()),       sides_[1].autoAdjust->isChecked() ? "1" : "0",
            RadioButtonNoSegment->isChecked() ? "1" : "0", EditSegmentLength->Text()};
}

void TDlgDCBias::restore(const QStringList& v) {
    // Nothing stored yet: the controls stay as made, boxes ticked.
    if (v.value(0).isEmpty() && v.value(1).isEmpty()) return;
    for (int ch = 0; ch < 2; ++ch) {
        // A ticked side ignores its stored position, because Measure moves its bar to the negated
        // measurement.
        if (v.value(2 * ch + 1) == QStringLiteral("1")) {
            sides_[ch].autoAdjust->setChecked(true);
            continue;
        }
        sides_[ch].autoAdjust->setChecked(false);
        bool ok = false;
        const int position = v.value(2 * ch).toInt(&ok);
        if (!ok) return; // a value that cannot be read ends the restore
        sides_[ch].bar->setValue(position);
    }
    (v.value(4) == QStringLiteral("1") ? RadioButtonNoSegment : RadioButtonSegment)->setChecked(true);
    bool ok = false;
    // The box takes the stored text only when it reads as a whole number; otherwise it keeps its
    // current text.
    v.value(5).toInt(&ok);
    if (ok) EditSegmentLength->setText(v.value(5));
}

void TDlgDCBias::ApplyDefaults() {
    fullScale_ = dcFullScale(frameShape());
    // The bars are re-ranged before restore because QSlider clamps setValue to its range, and a
    // construction-time range could cut the stored positions.
    for (Side& s : sides_) s.bar->setRange(-fullScale_, fullScale_);
    restore(storedValues(6));
}

void TDlgDCBias::StoreDefaults() { storeValues(values()); }

void TDlgDCBias::prepare() {
    // In a mono document the channel choice is forced to both and locked.
    if (document()->Format.Channels == 1) {
        RdoBtnBothChannel->setChecked(true);
        RdoBtnBothChannel->setEnabled(false);
    }
    Measure();
}

// Sets segmentFrames_ to 0 when segmenting is off. On a text that does not read, it returns false
// and leaves segmentFrames_ as it was.
bool TDlgDCBias::readSegmentLength() {
    if (RadioButtonNoSegment->isChecked()) {
        segmentFrames_ = 0;
        return true;
    }
    // What was typed, before the box puts its position back in place of a text it could not read.
    if (EditSegmentLength->lastTextInvalid()) return false;
    bool ok = false;
    const int t = EditSegmentLength->Text().trimmed().toInt(&ok);
    if (!ok) return false;
    // Milliseconds become frames and are truncated. For example, 50 ms at 44100 Hz gives 2205
    // frames; 0 ms gives 0, which the clamp raises to 1.
    const auto frames = int64_t(std::trunc(t / 1000.0L * document()->Format.SamplesPerSec));
    segmentFrames_ = uint32_t(std::clamp<int64_t>(frames, 1, UINT32_MAX));
    return true;
}

void TDlgDCBias::Measure() {
    link().progress().reset();
    link().progress().show("直流偏移...");
    // The error is shown, but the measurement still runs with the previous segmentFrames_.
    if (!readSegmentLength()) showParameterError(QStringLiteral("无效分段时间"));
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    DcMeasure measure(frameShape(), segmentFrames_);
    WalkOutcome outcome = WalkOutcome::Failed;
    // Any exception counts as a failure, so the progress window and the cursor below are still
    // restored.
    try {
        outcome = readSelection(link(), measure);
    } catch (...) { outcome = WalkOutcome::Failed; }
    link().progress().hide();
    QGuiApplication::restoreOverrideCursor();
    for (int ch = 0; ch < 2; ++ch) {
        offsets_[ch] = outcome == WalkOutcome::Done ? measure.offset(ch) : 0;
        Side& s = sides_[ch];
        // The range is set again because fullScale_ may have changed since the bars were made.
        s.bar->setRange(-fullScale_, fullScale_);
        s.current->setText(percentText(offsets_[ch]));
        // Only ticked sides follow the measurement; cleared ones keep their positions.
        if (s.autoAdjust->isChecked()) s.bar->setValue(-offsets_[ch]);
        // Written here as well because QSlider emits valueChanged only when the value changes, and
        // a cleared box leaves the bar untouched.
        s.selected->setText(percentText(s.bar->value()));
    }
}

void TDlgDCBias::ButtonOkClick() {
    // Both bar positions go to the kernel together with the channel choice.
    DcShiftKernel kernel(frameShape(), channelChoice(), sides_[0].bar->value(), sides_[1].bar->value());
    runEffect([&] { return walkSelection(link(), kernel); });
    closeAfterOk();
}

} // namespace velmor::filters
