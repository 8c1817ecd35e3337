#pragma once
// What the new-file and file-information dialogs share: their OK, Cancel and Help row, the rates their lists offer
// (TypedRate's, reading a typed rate with it), and the format built from rate, channels and bits with the byte rate
// worked out in 64 bits. A format is refused when its byte rate would not fit the 32-bit field (2^31 - 1 at most) or
// the one validity check of the formats refuses it, so no wrapped byte rate ever reaches a document.

#include "WaveFormatRules.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace velmor {

struct DialogButtons {
    QHBoxLayout* row;
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* help;
};
// OK, Cancel and Help (BtnOK, BtnCancel, BtnHelp) at the right of a row; none is pressed by Enter unless made the
// default, and Cancel rejects the dialog.
DialogButtons makeDialogButtons(QDialog* dialog);

// The format, or nothing when rate (any sign) gives no valid format.
std::optional<TWaveFormatRecord> checkedFormat(int64_t rate, uint32_t channels, uint32_t bitsPerSample);

// "44100赫兹, 立体声, 16 位".
QString formatText(const TWaveFormatRecord& format);

// The rate lists: the new-file dialog's, and the file-information dialog's (96000 first, then the same).
const QStringList& newFileRates();
const QStringList& sampleInfoRates();

} // namespace velmor
