#pragma once
// Whether a Musepack file the encoder wrote is whole. mpcenc ignores failed writes (a full disk) and still reports
// 100 % and exit code 0, so its word is not enough: the file must hold an SV8 stream ("MPCK", then packets of a
// two-letter key and a size that counts the whole packet) that reaches its stream-end packet "SE", followed by
// nothing or by exactly one APEv2 tag ending in its footer.

#include <string>

namespace velmor::brannock {

bool IsCompleteMpcFile(const std::string& path);

} // namespace velmor::brannock
