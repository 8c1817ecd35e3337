/*
 * Sets a file's length by passing the request on to the platform file call.
 */
#include "ExpandFile.h"

#include "FileOps.h"

namespace velmor {

bool ExpandFile(const std::string& fileName, int64_t newSize) { return platform::setFileSize(fileName, newSize); }

} // namespace velmor
