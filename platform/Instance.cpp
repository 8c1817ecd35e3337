/*
 * Carries out Instance.h with POSIX and Linux calls. Signals reach the event loop through a pipe:
 * terminationSignalPipe makes it once and installs handlers that only write the signal number as
 * one byte, and readTerminationSignal takes that byte back. resolvedFilePath resolves only the
 * folder part with realpath, so the last name stays as given.
 */
#include "Instance.h"

#include "Folders.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace velmor::platform {

namespace {

// The handler's write end; it is set before the handlers are installed, so a caught signal always
// finds it.
int signalWriteEnd = -1;

extern "C" void onTerminationSignal(int signal) {
    // errno is restored so the interrupted code never sees the write's result.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (signalWriteEnd >= 0) {
        // A full pipe already holds a byte that ends the run: losing this one changes nothing.
        [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
    }
    errno = saved;
}

} // namespace

std::string instanceSocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        const std::string folder = privateFolder(runtime, "velmor");
        if (!folder.empty()) return folder;
    }
    return privateFolder("/tmp", "velmor-" + std::to_string(::getuid()));
}

uint32_t currentUserId() { return ::getuid(); }

bool peerIsCurrentUser(int socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return length == sizeof(credentials) && credentials.uid == ::getuid();
}

std::string canonicalPath(const std::string& path) {
    if (path.empty()) return {};
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

std::string resolvedFilePath(const std::string& path) {
    if (path.empty()) return {};
    std::string absolute = path;
    // Example: "x/../f" from /home/u becomes /home/u/x/../f; realpath resolves /home/u/x/.. and
    // "f" is joined back on.
    if (path[0] != '/') {
        char* current = ::getcwd(nullptr, 0);
        if (!current) return path;
        absolute = std::string(current) + "/" + path;
        std::free(current);
    }
    const size_t slash = absolute.find_last_of('/');
    const std::string name = absolute.substr(slash + 1);
    // A last name of nothing, "." or ".." names a folder, so the whole path goes to realpath; when
    // that fails it is returned only made absolute.
    if (name.empty() || name == "." || name == "..") {
        const std::string whole = canonicalPath(absolute);
        return whole.empty() ? absolute : whole;
    }
    const std::string folder = canonicalPath(slash == 0 ? "/" : absolute.substr(0, slash));
    if (folder.empty()) return absolute;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

int terminationSignalPipe() {
    static std::once_flag once;
    static int readEnd = -1;
    std::call_once(once, [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        readEnd = ends[0];
        signalWriteEnd = ends[1];
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets most calls interrupted by these signals resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
    });
    return readEnd;
}

int readTerminationSignal(int pipeDescriptor) {
    unsigned char byte = 0;
    // The pipe is non-blocking, so an empty pipe makes read fail and this returns 0.
    return ::read(pipeDescriptor, &byte, 1) == 1 ? byte : 0;
}

} // namespace velmor::platform
