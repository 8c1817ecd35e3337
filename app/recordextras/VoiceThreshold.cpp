/*
 * Parses threshold texts and converts them between decibels and percent of full scale. Every
 * conversion goes through readDecimal, so surrounding spaces and a comma are accepted.
 */
#include "VoiceThreshold.h"

#include "CalculationDB.h"

#include <cmath>

namespace velmor {

namespace {

// Two decimals, padded on the left to five characters.
QString padded(double value) { return QString::number(value, 'f', 2).rightJustified(5, ' '); }

} // namespace

std::optional<double> readDecimal(const QString& text) {
    QString t = text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    double value = t.toDouble(&ok); // QString::toDouble is locale-independent ("C")
    // Non-finite results count as no number, so the conversions only ever see real values.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

double percentToDB(double percent, bool sixteenBits) {
    const long double full = sixteenBits ? 32767 : 127;
    return double(CalculateDB(percent / 100.0L * full, full));
}

std::optional<double> thresholdDB(const QString& text, bool percentMode, bool sixteenBits) {
    auto value = readDecimal(text);
    if (!value) return std::nullopt;
    return percentMode ? percentToDB(*value, sixteenBits) : *value;
}

QString dbTextToPercentText(const QString& dbText) {
    auto db = readDecimal(dbText);
    // From the tests: -6.02 dB gives 50.00, -65.000 gives 0.06 padded to five characters, and an
    // unreadable text resets to the percent default.
    return db ? padded(double(DBToRatio(*db)) * 100.0) : QStringLiteral("50.0");
}

QString percentTextToDBText(const QString& percentText, bool sixteenBits) {
    auto percent = readDecimal(percentText);
    return percent ? padded(percentToDB(*percent, sixteenBits)) : QStringLiteral("-48.000");
}

} // namespace velmor
