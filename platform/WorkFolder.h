#pragma once
// Work folders shared by the running instances of one user, and the clean-up of what killed runs left there.
//
// A running instance holds each folder it puts work files in: it keeps a shared flock on the lock file
// ".velmor-<uid>.lock" in that folder open (close-on-exec, so no child inherits it) until the process ends. The
// kernel drops the lock however the process ends, kill -9 and crashes included, so the lock tells the truth without
// pid files that can be stale or reused. Before an instance takes its shared lock it tries the exclusive one: when
// that succeeds no other live instance of this user holds the folder, every work file in it belongs to a run that has
// ended, and the clean-up given runs while the exclusive lock keeps other starts waiting. When another instance holds
// the folder nothing is cleaned (whose files are whose cannot be told); a later start that finds itself alone does it.
//
// The lock file is made with O_NOFOLLOW and mode 0600 and must be a regular file owned by this user; the folder may be
// shared with other users (each has a lock of their own, and only files owned by this user are ever removed).

#include <functional>
#include <string>
#include <string_view>

namespace velmor::platform {

// Holds folder for the rest of the process, running alone() first when no other instance holds it. Holding a folder
// already held (by its canonical path) does nothing. False when the folder or its lock file cannot be had.
bool holdWorkFolder(const std::string& folder, const std::function<void()>& alone);

// Removes the regular files directly in folder that this user owns and whose names matches accepts (never a link, a
// folder or another user's file); returns how many were removed.
int removeOwnFiles(const std::string& folder, const std::function<bool(std::string_view name)>& matches);

} // namespace velmor::platform
