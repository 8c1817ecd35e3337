#pragma once
// Finding a helper program by its bare name the way the program always does: along PATH, in its absolute entries
// only. An empty or relative entry (".", "bin") would mean the current folder, where anyone who can put a file there
// could have it run in place of the helper, so such entries are never searched. The first executable regular file of
// that name wins; a name with a "/" is no bare name and is never searched.

#include <QString>

namespace velmor::platform {

// The absolute path of name along the given PATH text; empty when there is none.
QString findInSearchPath(const QString& name, const QString& searchPath);
// The same along this process's PATH.
QString findProgramOnPath(const QString& name);

} // namespace velmor::platform
