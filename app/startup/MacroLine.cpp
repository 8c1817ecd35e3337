/*
 * Builds and reads macro lines. makeLoadMacro writes the path's bytes and escapes each byte
 * outside the plain set as %XX. parseMacro checks the frame and the letters of the name, then
 * hands the inner text to decodeArgument, which turns escapes back into bytes and refuses any
 * other character. decodeMacroLine goes first for socket bytes, checking length and UTF-8.
 */
#include "MacroLine.h"

#include "FileNameText.h"

#include <QStringDecoder>

namespace velmor {

namespace {

// Printable ASCII except the escape sign and the quote: space (0x20) and '~' (0x7E) pass, while
// tab and 0x7F are escaped.
bool travelsAsItStands(unsigned char b) { return b >= 0x20 && b <= 0x7E && b != '%' && b != '"'; }

// Returns -1 for anything that is not a hex digit; both letter cases are read.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

std::optional<std::string> decodeArgument(QStringView text) {
    std::string bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            // Two characters must follow the sign: for "%4" at the end, i + 2 is not below the
            // size, so high is -1 and the line is refused.
            const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
            if (low < 0) return std::nullopt;
            bytes += char(high * 16 + low);
            i += 2;
        } else if (c.unicode() < 0x80 && travelsAsItStands(uchar(c.unicode()))) {
            bytes += char(c.unicode());
        } else {
            return std::nullopt;
        }
    }
    // An escaped %00 gets this far, so the decoded bytes are checked for NUL.
    if (bytes.find('\0') != std::string::npos) return std::nullopt;
    return bytes;
}

} // namespace

QString makeLoadMacro(const QString& path) {
    static const char hex[] = "0123456789ABCDEF";
    QString line = QStringLiteral("[LOAD(\"");
    for (const char ch : fileNameBytes(path)) {
        const auto b = static_cast<unsigned char>(ch);
        if (travelsAsItStands(b)) {
            line += QLatin1Char(char(b));
        } else {
            line += QLatin1Char('%');
            line += QLatin1Char(hex[b >> 4]);
            line += QLatin1Char(hex[b & 15]);
        }
    }
    return line + QStringLiteral("\")]");
}

std::optional<MacroCall> parseMacro(const QString& line) {
    if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1String("\")]"))) return std::nullopt;
    if (line.contains(QChar(0)) || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        return std::nullopt;
    const qsizetype open = line.indexOf(QLatin1String("(\""));
    // The name needs at least one character and "(\"" must end before the closing "\")]". For
    // [LOAD("")], open is 5 and 7 ≤ 10 − 3 passes, leaving an empty argument that parseLoadMacro
    // then refuses.
    if (open < 2 || open + 2 > line.size() - 3) return std::nullopt;
    const QString name = line.mid(1, open - 1);
    for (const QChar c : name)
        if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && !(c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return std::nullopt;
    const std::optional<std::string> argument =
        decodeArgument(QStringView(line).mid(open + 2, line.size() - 3 - (open + 2)));
    if (!argument) return std::nullopt;
    return MacroCall{name, fileNameText(*argument)};
}

std::optional<QString> parseLoadMacro(const QString& line) {
    const std::optional<MacroCall> call = parseMacro(line);
    if (!call || call->name != QLatin1String("LOAD") || call->argument.isEmpty()) return std::nullopt;
    return call->argument;
}

std::optional<QString> decodeMacroLine(const QByteArray& bytes) {
    if (bytes.size() > kMaxMacroBytes) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace velmor
