/*
 * Builds the range controls of a decode dialog: a seconds slider with begin, current and end
 * labels, the selected length, and Set Begin and Set End buttons. The widgets are children of the
 * dialog, but the two layouts are left for the dialog to place. SetDuration must come before the
 * buttons are used; it resets the range to the whole file. Each change reports whether begin is at
 * or before end. BuildDecodeButtons makes the dialog's Decode, Cancel and Help buttons.
 */
#include "TDecodeRangeControls.h"

#include "CodecLanguage.h"
#include "CodecWidgets.h"
#include "TDlgDecodeFLAC.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace velmor::codecs {

namespace {

QString timeText(int64_t seconds) { return TDlgDecodeFLAC::TimeText(seconds); }

} // namespace

// Being a QObject child of the dialog, the controls object is deleted with it.
TDecodeRangeControls::TDecodeRangeControls(QWidget* dialog, std::function<void(bool valid)> changed)
    : QObject(dialog), FChanged(std::move(changed)) {
    TrackBarDuration = Named(new QSlider(Qt::Horizontal, dialog), "TrackBarDuration");
    TrackBarDuration->setToolTip(QStringLiteral("Drag the thumb to set time position"));
    LabelBeginTime = Named(new QLabel(dialog), "LabelBeginTime");
    LabelBeginPos = Named(new QLabel(dialog), "LabelBeginPos");
    LabelEndTime = Named(new QLabel(dialog), "LabelEndTime");
    LabelEndPos = Named(new QLabel(dialog), "LabelEndPos");
    LabelCurrentTime = Named(new QLabel(dialog), "LabelCurrentTime");
    LabelSelectedLength = Named(new QLabel(dialog), "LabelSelectedLength");
    LabelLength = Named(new QLabel(QStringLiteral("Length:"), dialog), "LabelLength");
    ButtonSetBegin = Named(new QPushButton(QStringLiteral("Set Begin"), dialog), "ButtonSetBegin");
    ButtonSetBegin->setToolTip(QStringLiteral("Click to set begin position for decoding"));
    ButtonSetEnd = Named(new QPushButton(QStringLiteral("Set End"), dialog), "ButtonSetEnd");
    ButtonSetEnd->setToolTip(QStringLiteral("Click to set end position for decoding"));

    // Neither layout has a parent here; the dialog must add Times and Length to its own layout.
    Times = new QGridLayout;
    Times->addWidget(LabelBeginTime, 0, 0, Qt::AlignLeft);
    Times->addWidget(LabelCurrentTime, 0, 1, Qt::AlignHCenter);
    Times->addWidget(LabelEndTime, 0, 2, Qt::AlignRight);
    Times->addWidget(TrackBarDuration, 1, 0, 1, 3);
    Times->addWidget(LabelBeginPos, 2, 0, Qt::AlignLeft);
    Times->addWidget(LabelEndPos, 2, 2, Qt::AlignRight);
    Length = new QHBoxLayout;
    Length->addWidget(LabelLength);
    Length->addWidget(LabelSelectedLength);
    Length->addStretch();
    Length->addWidget(ButtonSetBegin);
    Length->addWidget(ButtonSetEnd);

    // The current-time label follows the slider on every move, not only on button clicks.
    connect(TrackBarDuration, &QSlider::valueChanged, this,
            [this](int value) { LabelCurrentTime->setText(timeText(value)); });
    connect(ButtonSetBegin, &QPushButton::clicked, this, &TDecodeRangeControls::SetBeginClick);
    connect(ButtonSetEnd, &QPushButton::clicked, this, &TDecodeRangeControls::SetEndClick);
    // English texts are the design; on a Chinese system they are replaced right after creation.
    if (!UseChinese()) return;
    ButtonSetBegin->setText(QStringLiteral("设开始位置"));
    ButtonSetBegin->setToolTip(QStringLiteral("按此按钮设置解码开始位置"));
    ButtonSetEnd->setText(QStringLiteral("设结束位置"));
    ButtonSetEnd->setToolTip(QStringLiteral("按此按钮设置解码结束位置"));
    LabelLength->setText(QStringLiteral("长度:"));
    TrackBarDuration->setToolTip(QStringLiteral("拖动滑块可设置时间位置"));
}

void TDecodeRangeControls::SetDuration(int64_t seconds) {
    // QSlider holds an int, so the length is clamped: -5 becomes 0, and anything above INT32_MAX
    // becomes INT32_MAX.
    FSeconds = std::clamp<int64_t>(seconds, 0, INT32_MAX);
    TrackBarDuration->setRange(0, int(FSeconds));
    // A new duration selects the whole file and marks the range as reaching the end of the file.
    FRange = {0, FSeconds, true};
    LabelBeginTime->setText(timeText(0));
    LabelBeginPos->setText(timeText(0));
    LabelEndTime->setText(timeText(FSeconds));
    LabelEndPos->setText(timeText(FSeconds));
    // setRange may have clamped the slider's value, so the label shows the value as it now stands.
    LabelCurrentTime->setText(timeText(TrackBarDuration->value()));
    showSelection();
}

void TDecodeRangeControls::SetBeginClick() {
    // Begin may now lie after end; showSelection then reports the range as invalid instead of
    // correcting it.
    FRange.BeginSecond = TrackBarDuration->value();
    LabelBeginTime->setText(timeText(FRange.BeginSecond));
    showSelection();
}

void TDecodeRangeControls::SetEndClick() {
    FRange.EndSecond = TrackBarDuration->value();
    // At the maximum the whole tail is meant, also the part of a second behind the last whole one.
    FRange.ToEndOfFile = FRange.EndSecond >= FSeconds;
    LabelEndTime->setText(timeText(FRange.EndSecond));
    showSelection();
}

void TDecodeRangeControls::showSelection() {
    // An equal begin and end is valid and shows a length of zero.
    const bool valid = FRange.BeginSecond <= FRange.EndSecond;
    LabelSelectedLength->setText(valid ? timeText(FRange.EndSecond - FRange.BeginSecond) : QStringLiteral("--"));
    // Lets the dialog enable or disable its Decode button from the validity of the range.
    if (FChanged) FChanged(valid);
}

TDecodeButtons BuildDecodeButtons(QWidget* dialog) {
    // Only Help is wired here; the dialog connects Decode and Cancel itself.
    TDecodeButtons b{Named(new QPushButton(QStringLiteral("Decode!"), dialog), "ButtonDecode"),
                     Named(new QPushButton(QStringLiteral("Cancel"), dialog), "ButtonCancel"),
                     Named(new QPushButton(QStringLiteral("Help"), dialog), "ButtonHelp")};
    b.Decode->setDefault(true);
    // Tooltips are set in both languages below, unlike the button texts, which change only on a
    // Chinese system.
    const bool zh = UseChinese();
    if (zh) {
        b.Decode->setText(QStringLiteral("解码！"));
        b.Cancel->setText(QStringLiteral("取消"));
        b.Help->setText(QStringLiteral("帮助"));
    }
    b.Decode->setToolTip(zh ? QStringLiteral("按此按钮解码选中段落")
                            : QStringLiteral("Click to decode selected range"));
    b.Cancel->setToolTip(zh ? QStringLiteral("取消打开操作") : QStringLiteral("Cancel decode operation"));
    b.Help->setToolTip(zh ? QStringLiteral("显示帮助信息") : QStringLiteral("Show help information"));
    QObject::connect(b.Help, &QPushButton::clicked, dialog, [dialog] { ShowCodecHelp(dialog); });
    return b;
}

} // namespace velmor::codecs
