#pragma once
// Plain file access by offset (pread/pwrite), so that several threads may read one file without sharing a file
// position.

#include <cstdint>
#include <string>

namespace velmor::platform {

class File {
public:
    enum class Mode { Read, ReadWrite };

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    ~File() { close(); }

    bool open(const std::string& path, Mode mode);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Whole transfers: false unless every byte moved. readAt also fails at an early end of file.
    bool readAt(int64_t offset, void* buffer, int64_t length) const;
    bool writeAt(int64_t offset, const void* buffer, int64_t length);
    int64_t size() const; // -1 on failure
    bool resize(int64_t length);
    bool sync();
    int fd() const { return fd_; }
    void adopt(int fd) {
        close();
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Size of a file, or -1 when it cannot be read.
int64_t FileSizeOf(const std::string& path);
bool RemoveFile(const std::string& path);

} // namespace velmor::platform
