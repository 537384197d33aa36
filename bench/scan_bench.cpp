// Scanning a folder of 100,000 media files next to a bare readdir pass over the same
// folder, the floor that no listing can beat. The two alternate for five rounds, so that
// the machine's load falls on both alike; the ratio of each round is printed, then their
// median and spread.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "play_root/play_root.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 100'000;
constexpr int kRounds = 5;

const fs::path& fixture() {
    static const fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("brivo-scan-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir / "videos");
        fs::create_directories(dir / "images");
        for (int i = 0; i < kFiles; ++i) {
            // Mixed case and a few non-ASCII names so the sort key is not all fast path.
            std::string name = (i % 3 ? "Clip_" : "clip-") + std::to_string((i * 7919) % kFiles) +
                               (i % 50 == 0 ? "\xC3\x89t\xC3\xA9.mp4" : ".mp4");
            std::ofstream(dir / "videos" / name);
        }
        std::ofstream(dir / "images" / "a.png");
        return dir;
    }();
    return root;
}

void readdir_floor(benchmark::State& state) {
    const std::string folder = (fixture() / "videos").string();
    for (auto _ : state) {
        DIR* dir = ::opendir(folder.c_str());
        std::size_t entries = 0;
        while (const dirent* entry = ::readdir(dir)) {
            benchmark::DoNotOptimize(entry->d_type);
            ++entries;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(entries);
    }
}

void scan(benchmark::State& state) {
    const std::string root = fixture().string();
    for (auto _ : state) {
        auto scan = brivo::play_root::scan_play_root(root);
        benchmark::DoNotOptimize(scan.videos.data());
    }
}

// Collects the time per iteration of every run, by round, for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const std::string name = run.benchmark_name();
            const int round = std::stoi(name.substr(name.rfind('/') + 1));
            // CPU time: the machine is shared, and waiting for a core says nothing of the scan.
            (name.starts_with("floor") ? floor_ : scan_)[round] = run.GetAdjustedCPUTime();
        }
    }

    void print() const {
        std::vector<double> ratios;
        for (const auto& [round, floor] : floor_) {
            auto scan = scan_.find(round);
            if (scan == scan_.end() || floor <= 0) continue;
            ratios.push_back(scan->second / floor);
            std::printf("round %d: %.2fx\n", round + 1, ratios.back());
        }
        if (ratios.empty()) return;
        std::sort(ratios.begin(), ratios.end());
        std::printf("scan_play_root / readdir floor over %d files, CPU time: median of %zu rounds %.2fx (spread %.2f-%.2fx; "
                    "goal <= 1.5x)\n",
                    kFiles, ratios.size(), ratios[ratios.size() / 2], ratios.front(), ratios.back());
    }

private:
    std::map<int, double> floor_, scan_;
};

}  // namespace

int main(int argc, char** argv) {
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark(("floor: readdir/" + std::to_string(round)).c_str(), readdir_floor)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("scan_play_root/" + std::to_string(round)).c_str(), scan)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print();
    fs::remove_all(fixture());
    benchmark::Shutdown();
    return 0;
}
