#pragma once
// File-system local sockets (AF_UNIX stream) and the lock file beside them, for the one-instance channel. Every
// descriptor is close-on-exec and non-blocking; calls interrupted by a signal are taken up again, and nothing sent
// raises SIGPIPE. Descriptors are plain ints closed with closeDescriptor().

#include <chrono>
#include <cstddef>
#include <string>

namespace velmor::platform {

// Connects to the socket at path, waiting at most timeoutMs for a place in its queue. The descriptor, or -1 with the
// errno value in error: ECONNREFUSED or ENOENT when nobody listens there (a stale file or none), ETIMEDOUT when the
// listener is too busy to take the connection.
int connectLocalSocket(const std::string& path, int timeoutMs, int& error);

// Listens at path, readable and writable by this user only. The socket is made beside path and renamed over it, so
// it replaces any file left there and a client never finds it before it listens. -1 when it cannot be made.
int listenLocalSocket(const std::string& path);

// The next waiting connection of a listening socket; -1 when none is waiting.
int acceptLocalSocket(int listener);

// Bytes received (> 0); 0 when the peer has ended or the connection broke; kNothingYet when nothing is waiting.
inline constexpr long kNothingYet = -1;
long receiveLocal(int descriptor, char* data, size_t size);

// Bytes sent, 0 when the socket takes nothing now; -1 when the connection broke.
long sendLocal(int descriptor, const char* data, size_t size);

// Waits until the descriptor can be read (or written) or the peer has ended; false at the deadline.
bool waitDescriptor(int descriptor, bool forWriting, std::chrono::steady_clock::time_point deadline);

void closeDescriptor(int descriptor);

// Removes the socket file at path (the listener stays open until closed).
void removeLocalSocket(const std::string& path);

// Takes the exclusive lock (flock) of the file at path, made private where missing, waiting at most timeoutMs. The
// descriptor holding it, or -1. Closing the descriptor, or the end of the process however it comes, frees the lock;
// the file stays, so a lock can never be left behind nor two processes hold locks on different files of one name.
// The lock is never taken through a link: a link or anything else but a regular file at path is removed (a link
// itself, never what it points to) and a lock file takes its place, for the folder is this user's alone.
int takeLockFile(const std::string& path, int timeoutMs);

} // namespace velmor::platform
