#pragma once
// Setting the length of an existing, closed file.

#include <cstdint>
#include <string>

namespace velmor {

// Grows the file to NewSize with zero bytes (the disk space is reserved at once, so a full disk shows here) or
// truncates it at NewSize. False when the file is missing, is not a regular file (a final link is not followed),
// NewSize is negative, or the change fails (the file then keeps its old size).
bool ExpandFile(const std::string& fileName, int64_t newSize);

} // namespace velmor
