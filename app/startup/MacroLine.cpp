#include "MacroLine.h"

#include <QStringDecoder>

namespace velmor {

QString makeLoadMacro(const QString& path) { return QStringLiteral("[LOAD(\"") + path + QStringLiteral("\")]"); }

std::optional<MacroCall> parseMacro(const QString& line) {
    if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1String("\")]"))) return std::nullopt;
    if (line.contains(QChar(0)) || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        return std::nullopt;
    const qsizetype open = line.indexOf(QLatin1String("(\""));
    if (open < 2 || open + 2 > line.size() - 3) return std::nullopt;
    const QString name = line.mid(1, open - 1);
    for (const QChar c : name)
        if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && !(c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return std::nullopt;
    return MacroCall{name, line.mid(open + 2, line.size() - 3 - (open + 2))};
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
