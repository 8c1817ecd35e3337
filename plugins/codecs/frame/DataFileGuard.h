#pragma once
// The data file an open decodes into, removed again unless the open keeps it: a failed or cancelled open leaves
// nothing in the host's temporary folder.

#include "File.h"

#include <string>
#include <utility>

namespace velmor::codecs {

class DataFileGuard {
public:
    explicit DataFileGuard(std::string path) : path_(std::move(path)) {}
    ~DataFileGuard() {
        if (!keep && !path_.empty()) platform::RemoveFile(path_);
    }
    DataFileGuard(const DataFileGuard&) = delete;
    DataFileGuard& operator=(const DataFileGuard&) = delete;
    bool keep = false;

private:
    std::string path_;
};

} // namespace velmor::codecs
