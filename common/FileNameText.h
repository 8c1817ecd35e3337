#pragma once
// File names as the system has them (any bytes but NUL) and as text. A name that is valid UTF-8 reads as its
// characters; every byte that is not part of a valid UTF-8 sequence reads as one lone surrogate U+DC80..U+DCFF, so
// fileNameBytes(fileNameText(b)) == b for every byte string b and a name the locale cannot spell still opens. Such a
// name shows a replacement mark where the odd bytes are. Use these two wherever a path crosses between bytes and
// QString (arguments, the instance socket, opening a file); QString::fromLocal8Bit and QFile::encodeName turn such
// bytes into U+FFFD for good.

#include <QString>

#include <string>
#include <string_view>

namespace velmor {

QString fileNameText(std::string_view bytes);
// A lone surrogate that fileNameText did not make (outside U+DC80..U+DCFF) becomes U+FFFD.
std::string fileNameBytes(const QString& text);

} // namespace velmor
