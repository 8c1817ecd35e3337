#pragma once
// The work files of a run in the temporary folder, and what a start does with those of runs that ended without
// closing (killed, crashed, power lost): document data, recordings, clips and the converter's files ("QZ_", "QZB",
// "QZM", "QZA"), undo index and data ("UDC", "UDD") and codec input files ("FE_"), each the prefix, five letters
// "A".."Z", "." and an extension of letters and digits.
//
// holdWorkFolder marks a folder as used by this run before any work file is made there (platform::holdWorkFolder);
// when no other running instance holds it, the work files of this user found there are left over from ended runs and
// are removed. The program holds its temporary folder at start and every folder it is given later (first-run
// question, settings).

#include <QString>

#include <string_view>

namespace velmor {

bool isWorkFileName(std::string_view name);

// folder: the temporary folder of the options; empty means the private default folder, as temporary names take it.
// A folder that does not exist yet is made first, as temporary names would make it.
void holdWorkFolder(const QString& folder);

} // namespace velmor
