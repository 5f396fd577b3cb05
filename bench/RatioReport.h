#pragma once
// The usual console table, then the ratios between benchmarks of the same run, under the
// processor they ran on: the machine is shared and noisy, so only figures measured side by side
// mean anything. A benchmark's own main() runs everything through runWithRatios (or
// runOnMachine); it wins over benchmark_main's (an archive member is linked only for a symbol
// still missing).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rootfind::bench {

// The processor the figures were measured on and how many the system runs, for the line above
// them: "Intel(R) Xeon(R) Processor @ 2.60GHz, 15 CPUs".
inline std::string machine() {
    std::string model = "an unknown processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        const std::size_t colon = line.find(':');
        if (!line.starts_with("model name") || colon == std::string::npos) continue;
        const std::size_t start = line.find_first_not_of(" \t", colon + 1);
        if (start != std::string::npos) model = line.substr(start);
        break;
    }
    return model + ", " + std::to_string(std::thread::hardware_concurrency()) + " CPUs";
}

// subject's time over reference's, printed as "label: 1.23 x" (or "1.23 x faster" when
// reference is the slower one and faster is set: then the figure is reference over subject).
struct Ratio {
    const char* label;
    const char* subject;
    const char* reference;
    bool faster = false;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the output is read in logs and quoted in documents.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    // Each figure is the fastest of the repetitions (a shared machine's load only ever adds
    // time); the table shows the aggregates of the repetitions alone where there are several.
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate) shown.push_back(run);
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double time = run.GetAdjustedCPUTime();
            const auto [entry, added] = times_.try_emplace(run.run_name.str(), time);
            if (!added && time < entry->second) entry->second = time;
        }
        ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
    }

    void printRatios(std::span<const Ratio> ratios) const {
        if (ratios.empty()) return;
        std::printf("Ratios, measured side by side in this run on %s (the fastest repetition of each):\n",
                    machine().c_str());
        for (const Ratio& ratio : ratios) {
            const auto subject = times_.find(ratio.subject);
            const auto reference = times_.find(ratio.reference);
            if (subject == times_.end() || reference == times_.end() || subject->second <= 0 || reference->second <= 0) {
                std::printf("  %-58s (not measured)\n", ratio.label);
                continue;
            }
            if (ratio.faster) {
                std::printf("  %-58s %5.2f x faster\n", ratio.label, reference->second / subject->second);
            } else {
                std::printf("  %-58s %5.2f x\n", ratio.label, subject->second / reference->second);
            }
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> times_;
};

// Unless told otherwise on the command line, each benchmark runs five times in a random order
// among the others: a burst of load on the shared machine then slows one repetition, not a
// whole figure.
inline int runWithRatios(int argc, char** argv, std::span<const Ratio> ratios) {
    std::vector<char*> arguments(argv, argv + argc);
    const auto given = [&](std::string_view flag) {
        for (int i = 1; i < argc; ++i) {
            if (std::string_view(argv[i]).starts_with(flag)) return true;
        }
        return false;
    };
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions")) arguments.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving")) arguments.push_back(interleaving);
    arguments.push_back(nullptr);
    argc = static_cast<int>(arguments.size()) - 1;
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios(ratios);
    return 0;
}

// The benchmarks as the library runs them, then the machine they ran on: for a benchmark whose
// figures are its own counters.
inline int runOnMachine(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Measured on %s\n", machine().c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace rootfind::bench
