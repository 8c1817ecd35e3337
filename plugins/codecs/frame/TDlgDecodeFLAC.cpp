/*
 * Builds the decode-range dialog from the shared range controls and buttons, stacking the time
 * row, the length row and a right-aligned button row; Decode! is enabled or disabled with each
 * report of the range's validity.
 */
#include "TDlgDecodeFLAC.h"

#include "CodecLanguage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmor::codecs {

// Hours are not wrapped at 24: 3725 s gives "01:02:05" and 360000 s gives "100:00:00"; a negative
// input shows as zero.
QString TDlgDecodeFLAC::TimeText(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TDlgDecodeFLAC::TDlgDecodeFLAC(int64_t seconds, QWidget* parent, const TDecodeRangeTexts& texts) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgDecodeFLAC"));
    setWindowTitle(UseChinese() ? texts.ChineseCaption : texts.Caption);
    FControls = new TDecodeRangeControls(this, [this](bool valid) { FButtons.Decode->setEnabled(valid); });
    FButtons = BuildDecodeButtons(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FButtons.Decode);
    buttons->addWidget(FButtons.Cancel);
    buttons->addWidget(FButtons.Help);
    auto* form = new QVBoxLayout(this);
    form->addLayout(FControls->Times);
    form->addLayout(FControls->Length);
    form->addLayout(buttons);
    setMinimumWidth(420);

    // Must follow BuildDecodeButtons: SetDuration reports the new selection through the callback,
    // which dereferences FButtons.Decode.
    FControls->SetDuration(seconds);
    connect(FButtons.Decode, &QPushButton::clicked, this, &QDialog::accept);
    connect(FButtons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (UseChinese()) ApplyChineseFont(this);
}

TDecodeRange TDlgDecodeFLAC::Range() const { return FControls->Range(); }

void TDlgDecodeFLAC::ButtonSetBeginClick() { FControls->SetBeginClick(); }

void TDlgDecodeFLAC::ButtonSetEndClick() { FControls->SetEndClick(); }

} // namespace velmor::codecs
