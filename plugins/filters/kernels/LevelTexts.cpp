/*
 * Converts dialog levels between percent and decibels and turns them into texts, using the decibel
 * helpers and the locale-free number reading and writing; a text that does not parse gives no
 * result.
 */
#include "LevelTexts.h"

#include "CalculationDB.h"
#include "NumberText.h"

namespace velmor::filters {

long double percentFromDb(long double db) { return DBToRatio(db) * 100; }

long double dbFromPercent(long double percent, uint32_t bits) {
    // Full scale of the document's sample size; the amplitude passed is the percent's share of it,
    // so 50 % in 16-bit passes 16383.5.
    const long double reference = bits == 8 ? 127 : 32767;
    return CalculateDB(percent / 100 * reference, reference);
}

std::optional<std::string> percentTextFromDbText(std::string_view dbText) {
    const auto db = parseDecimal(dbText);
    if (!db) return std::nullopt;
    return fixedText(percentFromDb(*db), 2, 5);
}

std::optional<std::string> dbTextFromPercentText(std::string_view percentText, uint32_t bits) {
    const auto percent = parseDecimal(percentText);
    if (!percent) return std::nullopt;
    return fixedText(dbFromPercent(*percent, bits), 2, 5);
}

std::string emphasisLevelText(int position, int maximum) {
    // Four decimals in at least five characters, so 2500 of 10000 gives 0.2500.
    return fixedText(static_cast<long double>(position) / maximum, 4, 5);
}

} // namespace velmor::filters
