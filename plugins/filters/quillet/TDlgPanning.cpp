/*
 * Builds the panning dialog: two vertical bars from -100 to 100, each with end labels and a live
 * percent readout, plus the fixed and two-point check boxes. The two-point box decides which other
 * controls can be used, both when it is toggled and after a preset is restored. Presets and
 * defaults share four values in the order of values(). OK packs the controls into PanSettings and
 * walks the selection with a PanKernel.
 */
#include "TDlgPanning.h"

#include "EffectBoxes.h"
#include "PanKernel.h"
#include "TPresetManagerPro.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace velmor::filters {

QSlider* TDlgPanning::makeBar(const QString& name, const QString& textName, int left, int width,
                              const QStringList& ends) {
    auto* bar = new QSlider(Qt::Vertical, this);
    bar->setObjectName(name);
    // A range of -100 to 100 in steps of 1, starting at the centre.
    bar->setRange(-100, 100);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setTickPosition(QSlider::NoTicks);
    // The minimum at the top, as the form's vertical track bar has it: -100 is full left.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    bar->setGeometry(left, 24, width, 200);
    // The ends are labelled 左声道 at the top and 右声道 at the bottom, matching the inverted
    // appearance.
    makeLabel(this, ends[0], QStringLiteral("左声道"), QPoint(left + 24, 28));
    // The readout starts as "0" and shows the value with a percent sign once the bar moves, for
    // example "-35%".
    auto* text = makeLabel(this, textName, QStringLiteral("0"), QPoint(left + 24, 120));
    text->setFixedWidth(40);
    text->setAlignment(Qt::AlignRight);
    makeLabel(this, ends[1], QStringLiteral("右声道"), QPoint(left + 24, 208));
    connect(bar, &QSlider::valueChanged, text, [text](int v) { text->setText(QString::number(v) + "%"); });
    return bar;
}

TDlgPanning::TDlgPanning(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({QStringLiteral("平移"), QStringLiteral("平移..."), 1507, QStringLiteral("Panning")});
    setWindowTitle(QStringLiteral("平移"));
    setFixedSize(401, 279);
    TrackBarPanOffset = makeBar(QStringLiteral("TrackBarPanOffset"), QStringLiteral("StaticTextPanOffset"), 24, 17,
                                {QStringLiteral("StaticText1"), QStringLiteral("StaticText3")});
    TrackBarPingPongOffset =
        makeBar(QStringLiteral("TrackBarPingPongOffset"), QStringLiteral("StaticTextPingPongOffset"), 152, 18,
                {QStringLiteral("StaticText2"), QStringLiteral("StaticText4")});
    makeLabel(this, QStringLiteral("LabelOffset"), QStringLiteral("平移量(&O)："), QPoint(8, 8), TrackBarPanOffset);
    makeLabel(this, QStringLiteral("LabelPingPongOffset"), QStringLiteral("二点平移量(&M)："), QPoint(120, 8),
              TrackBarPingPongOffset);
    CheckBoxStaticOffset = new QCheckBox(QStringLiteral("固定平移(&S)"), this);
    CheckBoxStaticOffset->setObjectName(QStringLiteral("CheckBoxStaticOffset"));
    CheckBoxStaticOffset->setGeometry(8, 232, 97, 17);
    CheckBoxPingPong = new QCheckBox(QStringLiteral("二点平移(&P)"), this);
    CheckBoxPingPong->setObjectName(QStringLiteral("CheckBoxPingPong"));
    CheckBoxPingPong->setGeometry(8, 256, 97, 17);
    // Runs whenever the state changes, by the user or by restoring values.
    connect(CheckBoxPingPong, &QCheckBox::toggled, this, [this] { CheckBoxPingPongClick(); });

    makePresetManager(
        QRect(240, 8, 157, 233), 4, [this] { return values(); },
        [this](const QStringList& chosen) {
            // toggled fires only on a change, so the handler is called again here. That sets the
            // enabled states whatever state the restored box had before.
            restore(chosen);
            CheckBoxPingPongClick();
        });
    QPushButton* ok = makeButtons(
        {QStringLiteral("ButtonOk"), QStringLiteral("ButtonCancel"), QStringLiteral("ButtonHelp")},
        {QRect(136, 248, 75, 25), QRect(232, 248, 75, 25), QRect(320, 248, 75, 25)}, [this] { ButtonOkClick(); });
    // OK is neither the default nor an auto-default button, so Qt's default-button handling of
    // Enter never selects it.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    // Tab runs from the pan bar to the fixed box, the two-point box, then the second bar; focus
    // starts on the pan bar.
    setTabOrder(TrackBarPanOffset, CheckBoxStaticOffset);
    setTabOrder(CheckBoxStaticOffset, CheckBoxPingPong);
    setTabOrder(CheckBoxPingPong, TrackBarPingPongOffset);
    TrackBarPanOffset->setFocus();
}

QString TDlgPanning::refusal(const TWaveObjectInfoAndData& d) const {
    // Any channel count other than one gives an empty string.
    return d.Format.Channels == 1 ? QStringLiteral("本功能只对双声道数据有效！") : QString();
}

void TDlgPanning::CheckBoxPingPongClick() {
    const bool twoPoint = CheckBoxPingPong->isChecked();
    TrackBarPingPongOffset->setEnabled(twoPoint);
    CheckBoxStaticOffset->setEnabled(!twoPoint);
    // The uncheck matters: a disabled but checked fixed box would still be read as true by
    // ButtonOkClick.
    if (twoPoint) CheckBoxStaticOffset->setChecked(false);
}

QStringList TDlgPanning::values() const {
    // Order: pan offset, fixed flag, two-point flag, second offset; restore reads the same
    // positions.
    return {QString::number(TrackBarPanOffset->value()), flagText(CheckBoxStaticOffset->isChecked()),
            flagText(CheckBoxPingPong->isChecked()), QString::number(TrackBarPingPongOffset->value())};
}

void TDlgPanning::restore(const QStringList& v) {
    bool ok = false;
    // Text is trimmed before parsing: " 25 " gives 25, while "12.5" or a missing entry gives 0.
    const int offset = v.value(0).trimmed().toInt(&ok);
    TrackBarPanOffset->setValue(ok ? offset : 0);
    CheckBoxStaticOffset->setChecked(v.value(1) == QStringLiteral("1"));
    // Fixed is set before two-point. When the handler then runs, stored values with both flags set
    // end with only two-point checked.
    CheckBoxPingPong->setChecked(v.value(2) == QStringLiteral("1"));
    const int second = v.value(3).trimmed().toInt(&ok);
    TrackBarPingPongOffset->setValue(ok ? second : 0);
}

void TDlgPanning::ApplyDefaults() { restore(storedValues(4)); }

void TDlgPanning::StoreDefaults() { storeValues(values()); }

void TDlgPanning::ButtonOkClick() {
    const PanSettings settings{TrackBarPanOffset->value(), CheckBoxStaticOffset->isChecked(),
                               CheckBoxPingPong->isChecked(), TrackBarPingPongOffset->value()};
    // The settings follow the order of values(), and the kernel also receives the selection's
    // length alongside the frame shape.
    PanKernel kernel(frameShape(), settings, document()->Region.SelLength);
    runEffect([&] { return walkSelection(link(), kernel); });
    closeAfterOk();
}

} // namespace velmor::filters
