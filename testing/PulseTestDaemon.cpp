/*
 * Runs a private pulseaudio as a child process. start() finds the program on PATH, makes a
 * temporary folder with runtime, home and a startup script, then forks and execs the daemon with
 * its output going to a log. It polls for the daemon's native socket and exports PULSE_SERVER once
 * the socket appears. stop() asks the child to end and kills it after a grace period. The
 * destructor stops the child and removes the folder, unless a failed start marked the folder to be
 * kept for its log.
 */
#include "PulseTestDaemon.h"

#include "EndWithParent.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmor::wavetest {

namespace {

// Walks the PATH entries as a shell does: an empty entry means the current folder, the first
// executable match wins, and an unset PATH falls back to /usr/bin:/bin. Example: "/a::/b" tries
// /a/name, then ./name, then /b/name.
std::string FindProgram(const std::string& name) {
    const char* path = getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Using <= lets a trailing empty entry after the last colon be tried as the current folder.
    while (start <= p.size()) {
        const size_t end = p.find(':', start);
        const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

} // namespace

PulseTestDaemon::~PulseTestDaemon() {
    stop();
    std::error_code ignored;
    if (!folder_.empty() && !keepFolder_) std::filesystem::remove_all(folder_, ignored);
}

bool PulseTestDaemon::start() {
    const std::string program = FindProgram("pulseaudio");
    if (program.empty()) {
        why_ = "pulseaudio is not installed";
        return false;
    }
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the new path afterwards.
    char tmpl[] = "/tmp/velmor-pulse-XXXXXX";
    if (!mkdtemp(tmpl)) {
        why_ = "no temporary folder";
        return false;
    }
    folder_ = tmpl;
    const std::string runtime = folder_ + "/run", home = folder_ + "/home", script = folder_ + "/default.pa";
    mkdir(runtime.c_str(), 0700);
    mkdir(home.c_str(), 0700);
    // The script loads only the native protocol and a 44100 Hz stereo 16-bit null sink, makes that
    // sink the default, and makes its monitor the default source.
    std::ofstream(script) << "load-module module-native-protocol-unix\n"
                             "load-module module-null-sink sink_name=vsink rate=44100 channels=2 format=s16le\n"
                             "set-default-sink vsink\n"
                             "set-default-source vsink.monitor\n";
    logFile_ = folder_ + "/pulse.log";

    // The daemon gets a private environment; this process keeps its own and only learns where the server is.
    std::vector<std::string> env = {"HOME=" + home, "XDG_RUNTIME_DIR=" + runtime,
                                    "PULSE_RUNTIME_PATH=" + runtime + "/pulse", "XDG_CONFIG_HOME=" + home + "/.config",
                                    "PATH=/usr/bin:/bin"};
    // execve needs null-terminated char* arrays; these pointers point into env and args, so both
    // must live until the exec.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program,
                                     "-n",
                                     "-F",
                                     script,
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--system=false",
                                     "--disable-shm=yes",
                                     "--log-target=stderr"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The daemon ends with this process, also when a test is killed.
    const pid_t parent = getpid();
    pid_ = fork();
    // In the child, stdin comes from /dev/null and stdout and stderr go to the log; the child
    // exits with 127 if either file cannot be opened or the exec fails.
    if (pid_ == 0) {
        test::endWithParent(parent);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (pid_ < 0) {
        pid_ = -1;
        why_ = "pulseaudio could not be started";
        return false;
    }
    // The appearing socket is taken as the sign that the daemon is ready; it is checked every 100
    // ms, 200 times.
    const std::string socket = runtime + "/pulse/native";
    for (int i = 0; i < 200; ++i) { // up to 20 s for a slow machine
        struct stat st {};
        if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
            // Clients look for a cookie under HOME; without one the daemon still lets the same user in.
            return true;
        }
        int status = 0;
        // A child that has already exited will never open the socket, so waiting stops here and
        // the folder is kept for its log.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            keepFolder_ = true;
            why_ = "pulseaudio ended at start (log: " + logFile_ + ")";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // On timeout, the child is ended before the failure is reported.
    stop();
    keepFolder_ = true;
    why_ = "pulseaudio did not open its socket (log: " + logFile_ + ")";
    return false;
}

void PulseTestDaemon::stop() {
    // A pid_ of -1 means nothing is running, so stop may be called again after the daemon has
    // ended.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // SIGTERM gets up to 100 polls of 50 ms, about 5 s, before SIGKILL; the final blocking waitpid
    // then reaps the child.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace velmor::wavetest
