#pragma once
// The value texts and edit colours of the track-bar spin edit, as plain functions the widget calls.
// Numbers are written with "." and read with "." or ",", whatever the locale. Time texts are built from whole units
// rounded once, so a fraction that rounds to 1000 ms or 30 frames carries into the seconds; a negative value is
// written as zero time. Reading never throws: a text that is not a value of its type gives 0 and false.

#include <QColor>

#include <string>
#include <string_view>

namespace velmor {

enum TValueType { vtInt, vtFloat, vtMMSSkkk, vtHHMMSS30, vtHHMMSS };

// The text of position in the given type. vtInt rounds position (a half to the even neighbour) and stores the
// rounded value back. vtFloat writes Digits decimals (a half to the even neighbour), or "d.dddE+xx" with Precision
// significant digits when the whole part has more than Precision digits.
std::string ValueToText(long double& position, TValueType type, int precision, int digits);

// Reads text in the given type. vtInt and vtFloat take a decimal number with optional sign and exponent. The time
// types take signed whole-number fields from the right ("mm:ss.kkk" needs its "."; "hh:mm:ss:ff", "hh:mm:ss");
// fields further left are ignored and none is range-checked. On failure value is 0 and the result false.
bool TextToValue(std::string_view text, TValueType type, long double& value);

// The edit colours derived from the window colour.
enum class SpinEditState { Invalid, OutOfRange, Default, Normal };
QColor spinEditColor(const QColor& window, SpinEditState state);

} // namespace velmor
