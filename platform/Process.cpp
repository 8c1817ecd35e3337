/*
 * Runs a program as a child process whose standard input reads end of file at once and whose
 * output and error go to non-blocking pipes. The caller polls these with waitForOutput, then uses
 * available and read. A close-on-exec report pipe tells start whether exec succeeded: it gets EOF
 * on success, or the child's errno on failure. reapIfEnded collects the exit code without
 * blocking. kill, which the destructor also calls, ends the child with SIGKILL and waits for it.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace velmor::platform {

namespace {

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The caller's environment with the given variables replacing any of the same name.
std::vector<std::string> childEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& o : overrides) replaced = replaced || o.substr(0, o.find('=')) == name;
        if (!replaced) result.push_back(entry);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

// The pointers point into texts, which must outlive the result and stay unchanged; the trailing
// nullptr ends the list for execve.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(int in, int out, int err, int report, const char* folder, int niceness, char** argv,
                            char** envp) {
    // Any nonzero write into the report pipe is what start reads as a failed launch carrying this
    // errno.
    auto fail = [report]() {
        const int e = errno;
        [[maybe_unused]] const ssize_t n = ::write(report, &e, sizeof e);
        _exit(127);
    };
    // dup2 copies lack close-on-exec, so descriptors 0 to 2 survive the exec while the pipe ends
    // themselves close.
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) fail();
    // The report pipe is close-on-exec; everything else above 2 goes now, whoever opened it without that flag.
    if (report > 3) ::syscall(SYS_close_range, 3u, unsigned(report - 1), 0u);
    ::syscall(SYS_close_range, unsigned(report + 1), ~0u, 0u);
    // Signals the caller ignores (SIGPIPE, SIGXFSZ in tests) would stay ignored across exec.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);
    // The signal mask is inherited across fork and exec, so signals the caller blocks would stay
    // blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (folder && ::chdir(folder) != 0) fail();
    // getpriority may legitimately return -1, so errno is cleared first and checked; at priority 0
    // with niceness 5 the child runs at 5.
    if (niceness != 0) {
        errno = 0;
        const int now = ::getpriority(PRIO_PROCESS, 0);
        if (errno == 0) ::setpriority(PRIO_PROCESS, 0, now + niceness);
    }
    ::execve(argv[0], argv, envp);
    fail();
    _exit(127);
}

} // namespace

Process::~Process() {
    kill();
    closePipes();
}

// Returns false with EBUSY while a child still runs; any earlier pipes and exit code are cleared
// first.
bool Process::start(const ProcessSpec& spec, int& error) {
    error = 0;
    if (running()) {
        error = EBUSY;
        return false;
    }
    closePipes();
    exitCode_ = -1;
    std::vector<std::string> args{spec.program};
    args.insert(args.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<std::string> env = childEnvironment(spec.environment);
    std::vector<char*> argv = pointers(args), envp = pointers(env);

    // Every pipe end starts close-on-exec so no other child inherits them.
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, report[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* p : {in, out, err, report}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    };
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
        ::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        closeAll();
        return false;
    }
    // The child reads end of file at once.
    closeFd(in[1]);
    // Taken before fork, since the child may only make async-signal-safe calls.
    const char* folder = spec.workingFolder.empty() ? nullptr : spec.workingFolder.c_str();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = errno;
        closeAll();
        return false;
    }
    if (pid == 0) execChild(in[0], out[1], err[1], report[1], folder, spec.niceness, argv.data(), envp.data());

    // The parent must drop its copy of report[1], or the read below would never see end of file.
    closeFd(in[0]);
    closeFd(out[1]);
    closeFd(err[1]);
    closeFd(report[1]);
    int childError = 0;
    ssize_t n;
    // Blocks until the exec succeeds, which closes the pipe and returns 0, or until the child
    // writes its errno.
    do n = ::read(report[0], &childError, sizeof childError);
    while (n < 0 && errno == EINTR);
    closeFd(report[0]);
    out_ = out[0];
    err_ = err[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    ::fcntl(err_, F_SETFL, ::fcntl(err_, F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    if (n > 0) {
        // The exec failed: the child has exited already.
        error = childError;
        kill();
        closePipes();
        return false;
    }
    return true;
}

// Bytes waiting in the pipe by FIONREAD; 0 when the stream is closed or the query fails.
int64_t Process::available(ProcessStream stream) const {
    const int fd = stream == ProcessStream::Output ? out_ : err_;
    int count = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &count) != 0) return 0;
    return count;
}

int64_t Process::read(ProcessStream stream, void* buffer, int64_t size) {
    const int fd = stream == ProcessStream::Output ? out_ : err_;
    if (fd < 0) return 0;
    ssize_t n;
    do n = ::read(fd, buffer, static_cast<size_t>(size));
    while (n < 0 && errno == EINTR);
    // 0 means either no data yet or end of file; only a real error gives -1.
    if (n < 0) return errno == EAGAIN ? 0 : -1;
    return n;
}

bool Process::waitForOutput(int timeoutMs) const {
    // Only POLLIN counts, so a pipe whose writer has closed with nothing left to read gives false.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    return n > 0 && ((fds[0].revents & POLLIN) || (fds[1].revents & POLLIN));
}

// True when there is no child or it has ended. A signal death or a failed waitpid leaves exitCode_
// at -1.
bool Process::reapIfEnded() {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t r;
    do r = ::waitpid(pid_, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    exitCode_ = (r == pid_ && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return true;
}

// The blocking waitpid reaps the child, so no zombie remains; its exit code is recorded as -1.
void Process::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    exitCode_ = -1;
    pid_ = -1;
}

void Process::closePipes() {
    closeFd(out_);
    closeFd(err_);
}

} // namespace velmor::platform
