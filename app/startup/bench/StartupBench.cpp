// The program's start up to its main window shown and painted (offscreen, settings of a second run, the built
// plug-ins), against two minimal Qt programs, side by side in one run: a bare window without text (the goal's
// reference) and a main window with a menu bar and a label in the program's language (what any program that shows
// text pays for its first font lookup and text layout). Each is started as a new process in the same environment
// with a probe preloaded that ends it at its first event loop. All three windows are shown maximised. Prints the
// medians, both ratios (goal <= 2 against the bare window) as medians of the ratios within each round, and the very
// first start with an empty home folder on its own line.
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
    const std::string program = (dir / "bin/velmor").string();
    const std::string bare = VELMOR_MINIMAL_WINDOW, text = VELMOR_MINIMAL_TEXT_WINDOW;

    const double first = startSeconds(program, env);
    // Each round starts all three, rotating which goes first, so that none keeps a place in the machine's load. The
    // ratios are taken within each round, whose starts meet the same load, and their median is reported.
    const std::string* order[] = {&program, &bare, &text};
    std::vector<double> starts, bareStarts, textStarts, bareRatios, textRatios;
    bool ok = first > 0;
    for (int i = 0; ok && i < reps; ++i) {
        double round[3] = {};
        for (int k = 0; ok && k < 3; ++k) {
            const int which = (i + k) % 3;
            round[which] = startSeconds(*order[which], env);
            ok = round[which] > 0;
        }
        if (!ok) break;
        starts.push_back(round[0]);
        bareStarts.push_back(round[1]);
        textStarts.push_back(round[2]);
        bareRatios.push_back(round[0] / round[1]);
        textRatios.push_back(round[0] / round[2]);
    }
    fs::remove_all(dir);
    if (!ok) {
        std::fprintf(stderr, "a start did not reach its event loop\n");
        return 1;
    }
    std::printf("first start, empty home folder: %.1f ms\n", first * 1e3);
    std::printf("medians of %d: start to main window shown %.1f ms, bare Qt window %.1f ms, Qt main window with "
                "menus and a label %.1f ms\n",
                reps, median(starts) * 1e3, median(bareStarts) * 1e3, median(textStarts) * 1e3);
    std::printf("ratio against the bare window (median of the rounds): %.2f (goal <= 2)\n", median(bareRatios));
    std::printf("ratio against the main window with menus and a label: %.2f\n", median(textRatios));
    return 0;
}
