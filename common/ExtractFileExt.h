#pragma once
// File-name extensions as the dialogs and filters of the program compare them: the extension of a path starts at
// its last "." after the last "/" and keeps the dot ("a.wav" gives ".wav", "a." gives ".", "a" and "x.d/a" give "").
// A filter "contains" an extension only when that extension is not empty, so a file without one never matches.

#include <QString>

namespace velmor {

inline QString extractFileExt(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < path.lastIndexOf(QLatin1Char('/'))) return {};
    return path.mid(dot);
}

inline bool containsNonEmpty(const QString& text, const QString& part) {
    return !part.isEmpty() && text.contains(part);
}

} // namespace velmor
