#pragma once
// The plug-in contract's texts (UTF-8 in VStr and the short strings) as the host's windows and menus show them.

#include "VStr.h"

#include <QString>

#include <string_view>

namespace velmor {

inline QString textOf(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline QString textOf(const VStr& s) { return textOf(s.view()); }

} // namespace velmor
