#pragma once
// The texts of the system information's value labels, by label name, worked out from the processor, the
// hyper-threading state and the kernel's memory figures. Labels the processor does not fill keep their design texts.

#include "SystemFacts.h"

#include <map>
#include <string>

namespace velmor {

// Label object name -> text, for every value label of the dialog.
std::map<std::string, std::string> systemInfoTexts(SystemFacts& facts);

} // namespace velmor
