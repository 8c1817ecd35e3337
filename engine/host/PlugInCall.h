#pragma once
// Every call into a plug-in entry goes through here: a C++ exception that escapes a plug-in must not unwind through
// the host's own frames, so it is caught at the boundary and its text handed back for the caller's message.

#include "VelmorPlugInCommon.h"

#include <optional>
#include <string>

namespace velmor {

// nullopt when the entry returned; otherwise the exception's what() ("unknown exception" for anything else).
std::optional<std::string> callPlugInEntry(TPluginEntryProc entry, int32_t msg, void* data, int32_t size,
                                           int32_t* result);

} // namespace velmor
