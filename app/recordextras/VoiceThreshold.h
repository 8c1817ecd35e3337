#pragma once
// The voice-activation threshold as the band shows it: in dB (-96..0) or in percent of full scale (0..100), with
// "." as the decimal point whatever the locale. Full scale is 32767 for 16-bit and 127 for 8-bit recordings.
// Texts that do not read as numbers fall back to the band's defaults ("50.0" percent, "-48.000" dB).

#include <QString>

#include <optional>

namespace velmor {

// A decimal number with "." (or ","), in any locale; nothing for anything else.
std::optional<double> readDecimal(const QString& text);

double percentToDB(double percent, bool sixteenBits);
// The threshold in dB of the edit's text in the given mode; nothing when the text is no number.
std::optional<double> thresholdDB(const QString& text, bool percentMode, bool sixteenBits);

// The edit's text after switching to percent (from a dB text) or to dB (from a percent text).
QString dbTextToPercentText(const QString& dbText);
QString percentTextToDBText(const QString& percentText, bool sixteenBits);

} // namespace velmor
