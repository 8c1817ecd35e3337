#pragma once
// The registration of the decoding element library Kestrin.so beside the program: loaded through the module layer
// only when it and its folder pass the plug-ins' trust check, then its entry of ordinal 1 is called. The entry
// writes its result: 0 or more is success, a negative result failure. A library without that entry counts as
// registered (result 1); a library that is missing, untrusted or does not load fails.

#include <QString>

namespace velmor {

inline constexpr const char* kKestrinFileName = "Kestrin.so";

bool RegisterKestrinFilter(const QString& programFolder);

} // namespace velmor
