#pragma once
// What the one-instance rule and the orderly end need from the system: the private folder the instance socket lies
// in, the user at the other end of a connected local socket, canonical and resolved paths, and termination signals
// turned into bytes on a pipe that the event loop watches.
//
// The socket folder is $XDG_RUNTIME_DIR/velmor, or /tmp/velmor-<uid> when that variable is unset or not absolute;
// either is made private as Folders.h describes (0700, a real folder owned by this user), so nobody else can reach
// the socket, and an empty text means no private folder could be had (the program then runs without the rule).

#include <cstdint>
#include <string>

namespace velmor::platform {

std::string instanceSocketFolder();

// The real user id of the running program.
uint32_t currentUserId();

// Whether the peer of a connected local socket runs as the current user (SO_PEERCRED). False when it cannot be told.
bool peerIsCurrentUser(int socketDescriptor);

// The absolute path with every symbolic link, "." and ".." resolved; empty when the path does not exist.
std::string canonicalPath(const std::string& path);

// A file named on the command line or handed over, as an absolute path that names what the system would open: a
// relative path is taken from the current folder, and its folder part is resolved as the system resolves it ("a/.."
// where "a" is a link is the folder above the link's target, not the folder holding "a"); the last name stays as
// given, so a link to a file keeps its own name. When the folder part does not exist the path is only made
// absolute, never cleaned as text. Empty stays empty.
std::string resolvedFilePath(const std::string& path);

// Installs handlers for SIGTERM and SIGHUP (once per process) and returns the read end of a non-blocking pipe that
// receives one byte per signal caught; -1 when the pipe could not be made. The handlers only write to the pipe.
int terminationSignalPipe();
// The signal number of the next byte waiting on the pipe, 0 when none is waiting.
int readTerminationSignal(int pipeDescriptor);

} // namespace velmor::platform
