#pragma once
// The main of every benchmark program that measures against a reference: runs each registered benchmark several
// times with the repetitions interleaved at random (so the subject and its reference see the same machine), prints
// Google Benchmark's table and then, for each named pair, the ratio of the subject's median real time to the median
// of its reference from this same run, with the target it should meet; the ratio of the CPU-time medians follows,
// steadier where other work on the machine makes the disk stall now and then. A pair whose runs are missing
// (filtered out, skipped with an error) prints that it was not measured. Flags given on the command line win over
// these defaults.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace velmor::bench {

struct Ratio {
    std::string subject;
    std::string reference;
    double target; // the subject's median should take at most this many times the reference's
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios of medians, measured side by side in this run:\n");
        for (const Ratio& r : ratios_) {
            const auto subject = medians_.find(r.subject), reference = medians_.find(r.reference);
            if (subject == medians_.end() || reference == medians_.end() || reference->second.real <= 0 ||
                reference->second.cpu <= 0) {
                std::printf("  %s / %s: not measured\n", r.subject.c_str(), r.reference.c_str());
                continue;
            }
            const double ratio = subject->second.real / reference->second.real;
            std::printf("  %s / %s = %.2fx (target <= %.2fx: %s; CPU time %.2fx)\n", r.subject.c_str(),
                        r.reference.c_str(), ratio, r.target, ratio <= r.target ? "met" : "MISSED",
                        subject->second.cpu / reference->second.cpu);
        }
        std::fflush(stdout);
    }

private:
    std::vector<Ratio> ratios_;
    struct Times {
        double real, cpu;
    };
    std::map<std::string, Times> medians_;
};

// Benchmarks registered with ->Repetitions(n) keep their own count; the rest get `repetitions`.
inline int runWithRatios(int argc, char** argv, std::vector<Ratio> ratios, int repetitions = 5) {
    std::vector<std::string> defaults{"--benchmark_enable_random_interleaving=true",
                                      "--benchmark_repetitions=" + std::to_string(repetitions),
                                      "--benchmark_display_aggregates_only=true"};
    std::vector<char*> args{argv[0]};
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]); // later flags win
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace velmor::bench
