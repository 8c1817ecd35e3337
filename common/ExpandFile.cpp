#include "ExpandFile.h"

#include "PlFileOps.h"

bool ExpandFile(const std::string& fileName, int64_t newSize) { return platform::plSetFileSize(fileName, newSize); }
