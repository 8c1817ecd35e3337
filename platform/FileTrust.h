#pragma once
// Whether a file or folder may be trusted with code the program runs: nobody but its owner may write it, and that
// owner is root or the user running the program. Plug-in libraries and their folder are checked before loading.

#include <string>

namespace velmor::platform {

enum class Trust {
    Trusted,
    WritableByOthers, // group or world may write it
    ForeignOwner,     // owned by a user other than root or the current user
    NotFound          // cannot be examined; whoever opens it reports that
};

// Follows symbolic links: what counts is the file that would be opened.
Trust checkTrust(const std::string& path);

} // namespace velmor::platform
