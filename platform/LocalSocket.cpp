#include "LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace velmor::platform {

namespace {

using Clock = std::chrono::steady_clock;

bool addressOf(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // A leading NUL would name the abstract namespace, which anyone may reach.
    if (path.empty() || path[0] != '/' || path.size() >= sizeof(address.sun_path) ||
        path.find('\0') != std::string::npos)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// The regular file at path, made private where missing, never through a link; -1 with errno EEXIST when something
// else lies there.
int openLockFile(const std::string& path) {
    int descriptor;
    // Non-blocking, so that opening a FIFO planted there cannot wait for a writer.
    do descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) errno = EEXIST;
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) return descriptor;
    ::close(descriptor);
    errno = EEXIST;
    return -1;
}

// Removes what is not a regular file at path. Starts that find it there take turns on their folder's lock, and each
// looks again once it has the turn, so none can remove the regular file another has made meanwhile; a regular lock
// file is never removed.
bool replaceWithLockFile(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return false;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const int turn = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (turn < 0) return false;
    int locked;
    do locked = ::flock(turn, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat status {};
    bool done = locked == 0;
    if (done && ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        std::error_code failure;
        // remove_all takes a link itself away, never what it points to.
        std::filesystem::remove_all(path, failure);
        done = !failure;
    }
    ::close(turn);
    return done;
}

} // namespace

int connectLocalSocket(const std::string& path, int timeoutMs, int& error) {
    sockaddr_un address;
    if (!addressOf(path, address)) {
        error = ENAMETOOLONG;
        return -1;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        error = errno;
        return -1;
    }
    // A blocking connect waits for room in the listener's queue, bounded by the send timeout.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int left = std::max(remainingMs(deadline), 1); // a zero timeout would mean none
        const timeval timeout{left / 1000, (left % 1000) * 1000};
        ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) break;
        const int failure = errno;
        if (failure == EINTR && Clock::now() < deadline) continue;
        ::close(descriptor);
        error = failure == EAGAIN || failure == EINPROGRESS || failure == EINTR ? ETIMEDOUT : failure;
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    error = 0;
    return descriptor;
}

int listenLocalSocket(const std::string& path) {
    const std::string fresh = path + ".new";
    sockaddr_un address;
    if (!addressOf(fresh, address)) return -1; // the longer name: path fits as well
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return -1;
    ::unlink(fresh.c_str()); // left by a start that died here
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        if (::chmod(fresh.c_str(), S_IRWXU) == 0 && ::listen(descriptor, SOMAXCONN) == 0 &&
            ::rename(fresh.c_str(), path.c_str()) == 0)
            return descriptor;
        ::unlink(fresh.c_str());
    }
    ::close(descriptor);
    return -1;
}

int acceptLocalSocket(int listener) {
    for (;;) {
        const int descriptor = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) return descriptor;
        if (errno != EINTR && errno != ECONNABORTED) return -1;
    }
}

long receiveLocal(int descriptor, char* data, size_t size) {
    for (;;) {
        const ssize_t got = ::recv(descriptor, data, size, 0);
        if (got >= 0) return got;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
        if (errno != EINTR) return 0;
    }
}

long sendLocal(int descriptor, const char* data, size_t size) {
    for (;;) {
        const ssize_t sent = ::send(descriptor, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) return sent;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        if (errno != EINTR) return -1;
    }
}

bool waitDescriptor(int descriptor, bool forWriting, Clock::time_point deadline) {
    for (;;) {
        pollfd watched{descriptor, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&watched, 1, remainingMs(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

void closeDescriptor(int descriptor) {
    // Linux frees the descriptor even when close is interrupted: never retried.
    if (descriptor >= 0) ::close(descriptor);
}

void removeLocalSocket(const std::string& path) { ::unlink(path.c_str()); }

int takeLockFile(const std::string& path, int timeoutMs) {
    int descriptor = openLockFile(path);
    if (descriptor < 0 && errno == EEXIST) {
        if (!replaceWithLockFile(path)) return -1;
        descriptor = openLockFile(path);
    }
    if (descriptor < 0) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || Clock::now() >= deadline) break;
        // The holder keeps it only while it probes and binds the socket.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(descriptor);
    return -1;
}

} // namespace velmor::platform
