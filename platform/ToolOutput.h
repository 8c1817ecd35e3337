#pragma once
// A fresh file for an outside program (a decoder) to write in place of a name the caller has reserved (created
// exclusively beside it). The program writes into a private folder made next to the reserved name (mode 0700, a new
// name), so nobody else can put anything where it writes, and it creates its file itself: rewriting an existing file
// from the start would make ext4 write the whole of it out when the program closes it. place() then removes the
// reserved empty file and renames the written one onto its name, refusing to replace anything that appeared there in
// between. The private folder and whatever is left in it go with the object.

#include <string>

namespace velmor::platform {

class ToolOutput {
public:
    explicit ToolOutput(std::string reserved);
    ~ToolOutput();
    ToolOutput(const ToolOutput&) = delete;
    ToolOutput& operator=(const ToolOutput&) = delete;

    // False when the private folder could not be made.
    bool ready() const { return !folder_.empty(); }
    // Where the program writes; a name that does not exist yet.
    const std::string& path() const { return path_; }
    // The written file under the reserved name. False (nothing replaced) when it is missing or not a regular file,
    // or when something else holds the reserved name.
    bool place();

private:
    std::string reserved_;
    std::string folder_;
    std::string path_;
};

} // namespace velmor::platform
