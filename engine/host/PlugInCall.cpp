/*
 * Runs one plug-in entry call and turns any exception that escapes it into message text, so
 * nothing unwinds into the host.
 */
#include "PlugInCall.h"

#include <exception>

namespace velmor {

std::optional<std::string> callPlugInEntry(TPluginEntryProc entry, int32_t msg, void* data, int32_t size,
                                           int32_t* result) {
    try {
        entry(msg, data, size, result);
        return std::nullopt;
    } catch (const std::exception& e) { return std::string(e.what()); } catch (...) {
        return std::string("unknown exception");
    }
}

} // namespace velmor
