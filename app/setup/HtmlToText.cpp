/*
 * Turns an HTML page into plain lines in two passes. ConvertHTMLFile joins the file's lines, cuts
 * the text at the line-ending tags and drops every other tag. tidy then cleans each finished line.
 * Because decoding comes only after all cutting is done, an entity such as "&lt;p&gt;" can never
 * be taken for a tag.
 */
#include "HtmlToText.h"

#include <QFile>

namespace velmor {

namespace {

// Spaces are collapsed before decoding, so "a &nbsp; b" still ends with three spaces in a row.
// Decoding moves on past each match, so "&amp;lt;" gives "&lt;" and not "<".
QString tidy(const QString& line) {
    QString collapsed;
    for (const QChar c : line)
        if (!(c == u' ' && collapsed.endsWith(u' '))) collapsed += c;
    static const std::pair<QLatin1String, QChar> entities[] = {{QLatin1String("&nbsp;"), u' '},
                                                               {QLatin1String("&quot;"), u'"'},
                                                               {QLatin1String("&amp;"), u'&'},
                                                               {QLatin1String("&lt;"), u'<'},
                                                               {QLatin1String("&gt;"), u'>'}};
    QString out;
    for (qsizetype i = 0; i < collapsed.size();) {
        bool decoded = false;
        if (collapsed[i] == u'&') {
            for (const auto& [name, c] : entities) {
                if (QStringView(collapsed).mid(i).startsWith(name)) {
                    out += c;
                    i += name.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) out += collapsed[i++];
    }
    return out;
}

// Matches the lower-case name followed by ">" or a space. So "<p>" and "<p class=x>" count for
// "p", but "<pre>", "<P>" and the closing "</p>" do not.
bool tagIs(const QString& tag, const char* name) {
    const QString bare = QLatin1Char('<') + QLatin1String(name);
    return tag.startsWith(bare + u'>') || tag.startsWith(bare + u' ');
}

} // namespace

bool ConvertHTMLFile(const QString& fileName, QStringList& lines, int ruleWidth, int bodyRuleWidth) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QString text;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        text += QString::fromUtf8(line);
    }
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'<') {
            current += text[i++];
            continue;
        }
        const qsizetype end = text.indexOf(u'>', i);
        // A "<" with no ">" after it ends the conversion: that tag and everything behind it are
        // dropped.
        if (end < 0) break;
        const QString tag = text.mid(i, end - i + 1);
        i = end + 1;
        QStringList extra;
        if (tagIs(tag, "br"))
            ;
        else if (tagIs(tag, "p"))
            extra << QString();
        else if (tagIs(tag, "hr"))
            extra << QString(ruleWidth, u'=');
        else if (tagIs(tag, "body"))
            extra << QString(bodyRuleWidth, u'*');
        else
            continue;
        out << current << extra;
        current.clear();
    }
    lines.clear();
    for (const QString& line : out) lines.append(tidy(line));
    return true;
}

} // namespace velmor
