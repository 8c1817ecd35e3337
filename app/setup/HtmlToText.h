#pragma once
// A licence or readme page as plain lines for a text box. The file's lines are joined without a separator (right for
// Chinese text); the tags <br>, <p>, <hr> and <body> (in lower case, alone or with attributes) end a line, <p> adding
// an empty line, <hr> a line of ruleWidth "=" and <body> one of bodyRuleWidth "*"; every other tag is removed; text
// after the last line-ending tag is dropped. Each line then has its runs of spaces collapsed and the entities &nbsp;
// &quot; &amp; &lt; &gt; decoded in one pass from left to right.

#include <QString>
#include <QStringList>

namespace velmor {

// False when the file cannot be read; lines is then unchanged.
bool ConvertHTMLFile(const QString& fileName, QStringList& lines, int ruleWidth, int bodyRuleWidth);

} // namespace velmor
