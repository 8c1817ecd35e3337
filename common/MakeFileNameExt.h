#pragma once
// File-dialog filters in the Windows form "description|mask|description|mask",
// masks like "*.mp3;*.mp2".

#include <cstdint>
#include <string>

namespace velmor {

// Gives a file name typed in a save dialog the extension of the chosen filter pair (FilterIndex from 1):
// Mask := the mask of that pair; when the name's extension, upper-cased, does not occur in Mask (case-sensitive),
// Mask becomes its first ".ext" (from the first "." up to the next ";"), or "" without a "."; a Mask ".*" becomes "";
// Mask is appended when the name has no extension or its upper-cased extension occurs nowhere in the upper-cased
// Filter. Result may be the same object as FileName.
void MakeFileNameExt(const std::string& fileName, const std::string& filter, int32_t filterIndex, std::string& result);

// Item := description and mask of pair number Index (from 1) joined by "|" (fields 2 x Index - 2 and 2 x Index - 1).
void GetFilterItem(const std::string& filter, int32_t index, std::string& item);

} // namespace velmor
