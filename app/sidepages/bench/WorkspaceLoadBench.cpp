// Opening a workspace of many groups: the workspace manager's load and the page's load with its tree, beside the
// bare read of the same INI file in the same run (the part no workspace code can avoid). Loading must grow with the
// file, not with its square: the per-group cost at 80,000 groups stays near that at 20,000, and the load stays a
// small multiple of the file read.
// Run: build/bench/workspace_load_bench (offscreen; VELMOR_BENCH_GROUPS sets the largest count, default 80000).
#include "IniFile.h"
#include "SidePageHost.h"
#include "TProjectManager.h"
#include "TabSheetProject.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <vector>

using namespace velmor;

namespace {

// The page asks nothing of the window while it loads a workspace that reads.
class NoHost : public SidePageHost {
public:
    TWaveObjectManager& Manager() override { std::abort(); }
    Prompts& GetPrompts() override { std::abort(); }
    TOptions& GetOptions() override { std::abort(); }
    bool OpenDocument(const QString&) override { return false; }
    void OpenDocumentsIn(const QString&) override {}
    void SelectionChanged() override {}
    QAction* Command(const QString&) const override { return nullptr; }
    void SuspendEditingShortcuts(bool) override {}
};

// groups groups, every fourth one a sub-group of the one before, each tenth holding one file.
void writeWorkspace(const std::string& file, int groups) {
    std::ofstream out(file);
    out << "[General]\nProjectName=bench\n\n[Group]\n0=/\n";
    for (int i = 1; i <= groups; ++i)
        out << i << "=/|g" << (i % 4 == 0 ? std::to_string(i - 1) + "|s" : "") << i << "\n";
    for (int i = 0; i <= groups; i += 10) out << "\n[File" << i << "]\n0=/music/take" << i << ".wav\n";
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The median of five runs, in milliseconds of the process's processor time (steadier than the wall clock on a
// machine that is busy with other work).
double median(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const double start = cpuMs();
        run();
        times.push_back(cpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = std::max(4000, qEnvironmentVariableIntValue("VELMOR_BENCH_GROUPS") > 0
                                           ? qEnvironmentVariableIntValue("VELMOR_BENCH_GROUPS")
                                           : 80000);
    QTemporaryDir dir;
    NoHost host;
    std::printf("%10s %12s %12s %12s %10s %10s\n", "groups", "INI read ms", "manager ms", "page ms", "mgr/INI",
                "page/INI");
    double perGroupSmall = 0, perGroupLarge = 0;
    for (const int groups : {largest / 4, largest}) {
        const std::string file = dir.filePath(QString("w%1.vwk").arg(groups)).toStdString();
        writeWorkspace(file, groups);
        const double ini = median([&] {
            IniFile read(file);
            if (read.readSection("Group").size() != size_t(groups) + 1) std::abort();
        });
        const double manager = median([&] {
            TProjectManager m;
            if (!m.LoadFromFile(file) || int(m.Groups().size()) != groups + 1) std::abort();
        });
        const double page = median([&] {
            TabSheetProject p(host);
            if (!p.LoadWorkspace(QString::fromStdString(file))) std::abort();
        });
        std::printf("%10d %12.1f %12.1f %12.1f %10.2f %10.2f\n", groups, ini, manager, page, manager / ini, page / ini);
        std::fflush(stdout);
        (groups == largest ? perGroupLarge : perGroupSmall) = page / groups;
    }
    std::printf("\nPage load per group at %d groups over that at %d: %.2f (linear: near 1; quadratic: near 4)\n",
                largest, largest / 4, perGroupLarge / perGroupSmall);
    return 0;
}
