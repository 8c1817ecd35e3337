/*
 * Holds the parts shared by the new-file and file-information dialogs. These are the button row,
 * the checked format built from rate, channels and bits, the text that describes a format, and the
 * two rate lists, each built once.
 */
#include "FormatEntry.h"

#include "TypedRate.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <limits>

namespace velmor {

DialogButtons makeDialogButtons(QDialog* dialog) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Each button belongs to the dialog. The row layout has no parent until the caller adds it to
    // a layout.
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, dialog);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    DialogButtons buttons{row, button("BtnOK", QStringLiteral("确定")), button("BtnCancel", QStringLiteral("取消")),
                          button("BtnHelp", QStringLiteral("帮助(&H)"))};
    // Only Cancel is connected here; OK and Help are left to each dialog.
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

std::optional<TWaveFormatRecord> checkedFormat(int64_t rate, uint32_t channels, uint32_t bitsPerSample) {
    if (rate <= 0) return std::nullopt;
    // For example, 44100 * 2 * 16 >> 3 = 176400. Computing in 64 bits keeps a large rate from
    // wrapping before the check below.
    const int64_t bytesPerSecond = rate * int64_t(channels) * int64_t(bitsPerSample) >> 3;
    if (bytesPerSecond > std::numeric_limits<int32_t>::max()) return std::nullopt;
    const TWaveFormatRecord format = MakeWaveFormat(uint32_t(rate), channels, bitsPerSample);
    if (!IsValidWaveFormat(format)) return std::nullopt;
    return format;
}

QString formatText(const TWaveFormatRecord& format) {
    return QString::number(format.SamplesPerSec) + QStringLiteral("赫兹") + QStringLiteral(", ") +
           (format.Channels == 1 ? QStringLiteral("单声道") : QStringLiteral("立体声")) + QStringLiteral(", ") +
           QString::number(format.BitsPerSample) + QStringLiteral(" ") + QStringLiteral("位");
}

const QStringList& newFileRates() {
    // The list is filled from kRateChoices on the first call and shared after that.
    static const QStringList rates = [] {
        QStringList list;
        for (const int32_t rate : kRateChoices) list << QString::number(rate);
        return list;
    }();
    return rates;
}

const QStringList& sampleInfoRates() {
    static const QStringList rates = QStringList{"96000"} + newFileRates();
    return rates;
}

} // namespace velmor
