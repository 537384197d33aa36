// Scanning a folder of 100,000 media files next to a bare readdir pass over the same
// folder, the floor that no listing can beat. Prints the ratio at the end.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "play_root/play_root.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 100'000;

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

void BM_ReaddirFloor(benchmark::State& state) {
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
BENCHMARK(BM_ReaddirFloor)->Unit(benchmark::kMillisecond);

void BM_ScanPlayRoot(benchmark::State& state) {
    const std::string root = fixture().string();
    for (auto _ : state) {
        auto scan = brivo::play_root::scan_play_root(root);
        benchmark::DoNotOptimize(scan.videos.data());
    }
}
BENCHMARK(BM_ScanPlayRoot)->Unit(benchmark::kMillisecond);

// Collects the mean time per iteration of each run for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            double per_iteration = run.GetAdjustedRealTime();
            if (run.benchmark_name().find("Floor") != std::string::npos)
                floor_ = per_iteration;
            else
                scan_ = per_iteration;
        }
    }
    double ratio() const { return floor_ > 0 ? scan_ / floor_ : 0; }

private:
    double floor_ = 0, scan_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("scan_play_root / readdir floor over %d files: %.2fx (goal <= 2x)\n", kFiles, reporter.ratio());
    fs::remove_all(fixture());
    benchmark::Shutdown();
    return 0;
}
