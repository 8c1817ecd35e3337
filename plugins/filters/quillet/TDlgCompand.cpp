/*
 * Builds the compress or expand dialog, one class for both directions. Each channel side has three
 * sliders: level, power threshold and smoothing time. The law buttons choose mu-law or A-law, and
 * the base's channel group greys the side that will not be processed. The law decides the level
 * slider's maximum (255 for mu-law, 100 for A-law). values and restore carry nine texts: the law
 * flag, then per side that maximum, the level, the threshold and the smoothing. OK builds a kernel
 * from the sliders, channel choice, law, direction and sample rate, then walks the selection.
 */
#include "TDlgCompand.h"

#include "EffectBoxes.h"
#include "TPresetManagerPro.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace velmor::filters {

TDlgCompand::Bar TDlgCompand::makeBar(QGroupBox* group, const QString& name, const QString& caption, int top, int max) {
    Bar b{};
    b.bar = new QSlider(Qt::Horizontal, group);
    b.bar->setObjectName(QStringLiteral("TrackBar") + name);
    b.bar->setRange(0, max);
    // Set before the connection below, so no text refresh fires for this initial value.
    b.bar->setValue(75);
    b.bar->setTickPosition(QSlider::NoTicks);
    b.bar->setGeometry(8, top + 16, 153, 17);
    makeLabel(group, QString(), caption, QPoint(8, top), b.bar);
    // The value label right of the bar; refreshTexts rewrites it on every value change.
    b.text = makeLabel(group, QStringLiteral("StaticText") + name, QString(), QPoint(168, top + 16));
    b.text->setFixedWidth(50);
    connect(b.bar, &QSlider::valueChanged, this, [this] { refreshTexts(); });
    return b;
}

TDlgCompand::Side TDlgCompand::makeSide(const QString& name, const QString& caption, QRect at) {
    Side s{};
    s.group = new QGroupBox(caption, this);
    s.group->setObjectName(QStringLiteral("GroupBox") + name);
    s.group->setGeometry(at);
    // Tops 18, 54 and 90, each row 36 pixels below the last; the level starts with the mu-law
    // maximum of 255, matching the checked law.
    s.level = makeBar(s.group, name + QStringLiteral("Level"), QStringLiteral("级数(&L)"), 18, 255);
    s.threshold = makeBar(s.group, name + QStringLiteral("Threshold"), QStringLiteral("功率门限(&G)"), 54, 100);
    s.smooth = makeBar(s.group, name + QStringLiteral("Smooth"), QStringLiteral("平滑时间(&S)"), 90, 100);
    return s;
}

TDlgCompand::TDlgCompand(CompandDirection direction, QWidget* parent)
    : TDialogPublicFilter(parent), direction_(direction) {
    const bool compress = direction == CompandDirection::Compress;
    const QString verb = compress ? QStringLiteral("压缩") : QStringLiteral("扩张");
    setIdentity({verb, verb + QStringLiteral("..."), compress ? 1007 : 1008,
                 compress ? QStringLiteral("Compress") : QStringLiteral("Expansion")});
    setWindowTitle(verb);
    setFixedSize(402, 318);
    sides_[0] =
        makeSide(QStringLiteral("Left"), QStringLiteral("选择左声道%1参数(&L):").arg(verb), QRect(8, 8, 225, 132));
    sides_[1] =
        makeSide(QStringLiteral("Right"), QStringLiteral("选择右声道%1参数(&R):").arg(verb), QRect(8, 146, 225, 132));

    const ChannelButtons channels = makeChannelGroup(
        QStringLiteral("GrpBoxSelectChannel"), QStringLiteral("选择操作声道(&C)"), QRect(240, 8, 157, 89),
        QStringLiteral("RdoBtn"), QPoint(16, 20), 130, sides_[0].group, sides_[1].group);
    RdoBtnBothChannel = channels.both;
    // A mono document also greys the right side's group, leaving only the left side editable.
    setMonoDisablesRightGroup(true);

    auto* standard = new QGroupBox(QStringLiteral("选择压缩标准(&S)"), this);
    standard->setObjectName(QStringLiteral("GroupBoxChooseStandard"));
    standard->setGeometry(240, 102, 157, 66);
    RadioButtonULaw = new QRadioButton(QStringLiteral("μ律(&U)"), standard);
    RadioButtonULaw->setObjectName(QStringLiteral("RadioButtonULaw"));
    RadioButtonULaw->setGeometry(16, 20, 120, 18);
    RadioButtonALaw = new QRadioButton(QStringLiteral("A律(&A)"), standard);
    RadioButtonALaw->setObjectName(QStringLiteral("RadioButtonALaw"));
    RadioButtonALaw->setGeometry(16, 42, 120, 18);
    // Checked before the toggled connections exist, so lawChosen does not run here; the level
    // maxima are already 255.
    RadioButtonULaw->setChecked(true);
    connect(RadioButtonULaw, &QRadioButton::toggled, this, [this](bool on) {
        if (on) lawChosen(true);
    });
    connect(RadioButtonALaw, &QRadioButton::toggled, this, [this](bool on) {
        if (on) lawChosen(false);
    });

    // Nine values, laid out as values() builds them.
    makePresetManager(
        QRect(240, 174, 157, 104), 9, [this] { return values(); },
        [this](const QStringList& chosen) { restore(chosen); });
    makeButtons({QStringLiteral("ButtonOk"), QStringLiteral("ButtonCancel"), QStringLiteral("ButtonHelp")},
                {QRect(152, 286, 75, 25), QRect(236, 286, 75, 25), QRect(320, 286, 75, 25)},
                [this] { ButtonOkClick(); });
    refreshTexts();
}

void TDlgCompand::lawChosen(bool muLaw) {
    // QSlider clamps a value above the new maximum: a level of 200 becomes 100 when A-law is
    // chosen, and stays 100 after switching back.
    for (Side& s : sides_) s.level.bar->setMaximum(muLaw ? 255 : 100);
    refreshTexts();
}

void TDlgCompand::refreshTexts() {
    // The null test lets this run before the law buttons are made.
    const bool aLaw = RadioButtonALaw && RadioButtonALaw->isChecked();
    for (Side& s : sides_) {
        // Only the A-law level is shown as a percentage; the mu-law level is a bare number.
        s.level.text->setText(QString::number(s.level.bar->value()) + (aLaw ? QStringLiteral("%") : QString()));
        s.threshold.text->setText(QString::number(s.threshold.bar->value()) + QStringLiteral("%"));
        s.smooth.text->setText(QString::number(s.smooth.bar->value()) + QStringLiteral("ms"));
    }
}

void TDlgCompand::prepare() {
    // A mono document keeps Both checked and locked; the base already greys the left and right
    // buttons.
    if (document()->Format.Channels == 1) {
        RdoBtnBothChannel->setChecked(true);
        RdoBtnBothChannel->setEnabled(false);
    }
    refreshTexts();
}

QStringList TDlgCompand::values() const {
    // Entry 0 is the law flag, then per side the maximum, level, threshold and smoothing, as in 1,
    // 255, 200, 50, 10, 255, 180, 40, 20.
    QStringList v{flagText(RadioButtonULaw->isChecked())};
    for (const Side& s : sides_)
        v << QString::number(s.level.bar->maximum()) << QString::number(s.level.bar->value())
          << QString::number(s.threshold.bar->value()) << QString::number(s.smooth.bar->value());
    return v;
}

void TDlgCompand::restore(const QStringList& v) {
    (v.value(0) == QStringLiteral("1") ? RadioButtonULaw : RadioButtonALaw)->setChecked(true);
    // The maximum first, so a level above the other law's maximum is not cut.
    QSlider* order[] = {sides_[0].level.bar, sides_[0].level.bar, sides_[0].threshold.bar, sides_[0].smooth.bar,
                        sides_[1].level.bar, sides_[1].level.bar, sides_[1].threshold.bar, sides_[1].smooth.bar};
    // Entry i + 1 goes to order[i]. i 0 and 4 set the level maxima, 1 and 5 the levels, 2 and 6
    // the thresholds, and 3 and 7 the smoothing times.
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        // A list shorter than nine gives empty entries through value(); these fail to parse and
        // take the fallback below.
        const int n = v.value(i + 1).trimmed().toInt(&ok);
        if (!ok) {
            // A value that cannot be read: mu-law, and every bar at its maximum.
            RadioButtonULaw->setChecked(true);
            lawChosen(true);
            for (Side& s : sides_)
                for (Bar* b : {&s.level, &s.threshold, &s.smooth}) b->bar->setValue(b->bar->maximum());
            return;
        }
        if (i % 4 == 0)
            order[i]->setMaximum(n);
        else
            order[i]->setValue(n);
    }
    refreshTexts();
}

void TDlgCompand::ApplyDefaults() {
    // First use: nothing stored, and the form's values stay.
    if (PresetManagerPro->itemDefault().isEmpty()) return;
    // Nine, as values() produces them.
    restore(storedValues(9));
}

void TDlgCompand::StoreDefaults() { storeValues(values()); }

void TDlgCompand::ButtonOkClick() {
    const CompandLaw law = RadioButtonULaw->isChecked() ? CompandLaw::Mu : CompandLaw::A;
    std::array<CompandChannel, 2> channels{};
    for (int i = 0; i < 2; ++i)
        channels[i] = {sides_[i].level.bar->value(), sides_[i].threshold.bar->value(), sides_[i].smooth.bar->value()};
    CompandKernel kernel(frameShape(), channelChoice(), law, direction_, channels[0], channels[1],
                         document()->Format.SamplesPerSec);
    // runEffect's default undo mode, over the selection.
    runEffect([&] { return walkSelection(link(), kernel); });
    // Closes whatever the run returned.
    closeAfterOk();
}

} // namespace velmor::filters
