#pragma once

namespace velmor {
// Decibels, in extended precision (long double = Delphi's Extended on x86-64).

// 20 x log10(Value / Reference) when Value and Reference are non-zero and Value > 1e-7. Otherwise (silence, or a
// value at or below zero) the floor 20 x log10(1 / Reference), and 0 when Reference is 0. A negative Reference gives
// NaN where the original raised an invalid-operation error; callers pass 127, 255, 32767, 65535 or 65536.
long double CalculateDB(long double value, long double reference);

// 10 ^ (DB / 20).
long double DBToRatio(long double db);

} // namespace velmor
