#pragma once
// The macro lines the instance socket carries, one line each: `[NAME("argument")]`, of which the program knows LOAD
// (open a file). A line is a macro only when it starts with `[`, the name is letters only, and it ends with the
// exact `")]`.
//
// The argument travels percent-encoded: the bytes of the path (fileNameBytes, so names that are not UTF-8 keep their
// bytes) with every byte outside printable ASCII, and "%" and the double quote, written as "%" and two hex digits.
// A line therefore never holds a line break, a quote or anything else a name could use to end the line or the
// macro early, and whatever a path holds it arrives as exactly one argument. A broken escape, or an argument that
// decodes to a NUL byte, makes the line no macro.
//
// Lines longer than kMaxMacroBytes, holding a NUL or a line break, or not valid UTF-8 are no macros; paths are
// never cut.

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmor {

inline constexpr qsizetype kMaxMacroBytes = 64 * 1024;

struct MacroCall {
    QString name;
    QString argument; // decoded
};

QString makeLoadMacro(const QString& path);
std::optional<MacroCall> parseMacro(const QString& line);
// The path of a LOAD line, nothing for any other line.
std::optional<QString> parseLoadMacro(const QString& line);
// A line as it came off the socket (without its line break): nothing when it is too long or not valid UTF-8.
std::optional<QString> decodeMacroLine(const QByteArray& bytes);

} // namespace velmor
