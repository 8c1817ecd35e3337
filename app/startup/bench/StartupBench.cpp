// The program's start up to its main window shown and painted (offscreen, settings of a second run, the built
// plug-ins), against a minimal Qt program showing one window, side by side in one run: each is started as a new
// process with a probe preloaded that ends it at its first event loop. Prints the medians and their ratio (goal
// <= 2), and the very first start with an empty home folder on its own line.
//
// Run: build/bench/startup_bench [repetitions, default 21] [program folder with velmor and PlugIn, default the build's]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kShownExit = 42;

// Seconds from the start to the end of a program that the probe ends at its event loop; negative when it ended
// otherwise.
double startSeconds(const std::string& program, const std::vector<std::string>& environment) {
    std::vector<std::string> env = environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(env.begin(), env.end(), [&](const std::string& s) { return s.rfind(key, 0) == 0; }))
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == kShownExit ? seconds : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int reps = std::max(1, argc > 1 ? std::atoi(argv[1]) : 21);
    const fs::path built = argc > 2 ? argv[2] : VELMOR_BIN_DIR_DEFAULT;
    const fs::path dir = fs::temp_directory_path() / ("velmor-startup-bench-" + std::to_string(getpid()));
    // A program folder of its own, so that the settings written beside the program stay out of the build.
    fs::create_directories(dir / "bin");
    fs::copy_file(built / "velmor", dir / "bin/velmor");
    fs::create_directory_symlink(built / "PlugIn", dir / "bin/PlugIn");
    std::ofstream(dir / "bin/velmor.ini")
        << "[General]\nFirstRun=0\nInstalled=1\nInstallLocation=" << fs::canonical(dir / "bin").string() << "\n";
    for (const char* sub : {"home/.config", "home/.cache", "home/.local/share", "run"})
        fs::create_directories(dir / sub);
    fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::vector<std::string> env = {
        "QT_QPA_PLATFORM=offscreen",
        "LD_PRELOAD=" + std::string(VELMOR_SHOWN_PROBE),
        "HOME=" + (dir / "home").string(),
        "XDG_CONFIG_HOME=" + (dir / "home/.config").string(),
        "XDG_CACHE_HOME=" + (dir / "home/.cache").string(),
        "XDG_DATA_HOME=" + (dir / "home/.local/share").string(),
        "XDG_RUNTIME_DIR=" + (dir / "run").string(),
    };
    const std::string program = (dir / "bin/velmor").string(), reference = VELMOR_MINIMAL_WINDOW;

    const double first = startSeconds(program, env);
    std::vector<double> starts, minimal;
    bool ok = first > 0;
    for (int i = 0; ok && i < reps; ++i) {
        // Alternating which goes first keeps both on the same footing.
        const double a = i % 2 ? startSeconds(reference, env) : startSeconds(program, env);
        const double b = i % 2 ? startSeconds(program, env) : startSeconds(reference, env);
        (i % 2 ? minimal : starts).push_back(a);
        (i % 2 ? starts : minimal).push_back(b);
        ok = a > 0 && b > 0;
    }
    fs::remove_all(dir);
    if (!ok) {
        std::fprintf(stderr, "a start did not reach its event loop\n");
        return 1;
    }
    std::printf("first start, empty home folder: %.1f ms\n", first * 1e3);
    std::printf("start to main window shown: %.1f ms, minimal Qt window: %.1f ms (medians of %d), ratio %.2f "
                "(goal <= 2)\n",
                median(starts) * 1e3, median(minimal) * 1e3, reps, median(starts) / median(minimal));
    return 0;
}
