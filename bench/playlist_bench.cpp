// Loading and saving a 10,000-item playlist, each next to its floor: loading the file
// written as JSON5 (comments, unquoted keys) against reading the same content as plain
// JSON with nlohmann's parser; saving against a bare write of the same bytes. A save must
// also test every item's media file on disk and make the new file durable, so a second
// floor adds those: the same bytes written and flushed, plus one stat() per item. Prints
// the ratios at the end, and the memory that answering the load command takes against
// the memory of reading the file alone.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "common/json.hpp"
#include "platform/files.hpp"
#include "playlist/load_save.hpp"
#include "playlist/testing/playlist_json.hpp"
#include "playlist/writing.hpp"

namespace {

// Heap in use and its high-water mark, counted by this program's own operator new, so
// that memory reused from earlier work counts as much as fresh memory.
std::atomic<long> heap_in_use{0}, heap_peak{0};

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    const long now = heap_in_use += static_cast<long>(malloc_usable_size(block));
    long peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
    return block;
}
void operator delete(void* block) noexcept {
    if (!block) return;
    heap_in_use -= static_cast<long>(malloc_usable_size(block));
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

namespace fs = std::filesystem;
using namespace brivo;

constexpr int kItems = 10'000;

std::string clip(int i) { return "clip" + std::to_string(i) + ".mp4"; }

playlist::PlaylistFile generated_playlist() {
    playlist::PlaylistFile file;
    file.play_start = clip(0);
    for (int i = 0; i < kItems; ++i) {
        playlist::Item item;
        item.type = "video";
        item.id = clip(i);
        item.file = "videos/" + clip(i);
        item.volume = 80;
        item.next = clip((i + 1) % kItems);
        item.on_start_send = i % 256;
        item.serial_triggers = {{65, clip((i + 7) % kItems)}, {66, clip((i + 11) % kItems)}};
        item.time_triggers = {{1500, 7}};
        file.playlist.push_back(std::move(item));
    }
    return file;
}

// The same content as a person might write it by hand.
std::string as_json5(const playlist::PlaylistFile& file) {
    std::string text = "// generated for the benchmark\n{\n  play_start: '" + file.play_start +
                       "',\n  media_path: '.',\n  playlist: [\n";
    for (const auto& item : file.playlist) {
        text += "    // " + item.id + "\n    {type: 'video', file: '" + item.file + "', volume: " +
                std::to_string(*item.volume) + ", next: '" + *item.next + "', on_start_send: " +
                std::to_string(*item.on_start_send) + ",\n     serial_triggers: [";
        for (const auto& trigger : item.serial_triggers) {
            text += "{receive: " + std::to_string(trigger.receive) + ", jump_to: '" + trigger.jump_to + "'}, ";
        }
        text += "],\n     time_triggers: [{elapsed_ms: 1500, send: 7}], /* trailing comma */ },\n";
    }
    return text + "  ],\n}\n";
}

struct Fixture {
    fs::path json5_root, json_root, bare_file;
    playlist::PlaylistFile file;
    std::string json_text;
};

const Fixture& fixture() {
    static const Fixture fixture = [] {
        Fixture f;
        const fs::path base = fs::temp_directory_path() / ("brivo-playlist-bench-" + std::to_string(::getpid()));
        f.json5_root = base / "json5";
        f.json_root = base / "json";
        f.bare_file = base / "bare.brv";
        f.file = generated_playlist();
        f.json_text = playlist::playlist_file_text(f.file);
        fs::create_directories(f.json5_root / "videos");
        fs::create_directories(f.json_root);
        // Every item's media file exists, so that saving passes its check on all of them.
        for (int i = 0; i < kItems; ++i) std::ofstream(f.json5_root / "videos" / clip(i));
        std::ofstream(f.json5_root / "playlist.brv") << as_json5(f.file);
        std::ofstream(f.json_root / "playlist.brv") << f.json_text;
        return f;
    }();
    return fixture;
}

void BM_LoadJson5(benchmark::State& state) {
    const std::string root = fixture().json5_root.string();
    for (auto _ : state) {
        auto loaded = playlist::load_playlist_file(root);
        if (!loaded || loaded->playlist.size() != kItems) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadJson5)->Unit(benchmark::kMillisecond);

void BM_LoadFloorNlohmannParse(benchmark::State& state) {
    const std::string path = (fixture().json_root / "playlist.brv").string();
    for (auto _ : state) {
        auto text = platform::read_file(path);
        Json parsed = Json::parse(text.value());
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_LoadFloorNlohmannParse)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    const std::string root = fixture().json5_root.string();
    for (auto _ : state) {
        auto saved = playlist::save_playlist_file(root, fixture().file, "benchmark");
        if (!saved) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_SaveFloorBareWrite(benchmark::State& state) {
    const std::string& bytes = fixture().json_text;
    for (auto _ : state) {
        std::ofstream out(fixture().bare_file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}
BENCHMARK(BM_SaveFloorBareWrite)->Unit(benchmark::kMillisecond);

void BM_SaveFloorFlushedWriteAndStats(benchmark::State& state) {
    const std::string& bytes = fixture().json_text;
    const std::string path = fixture().bare_file.string();
    std::vector<std::string> media;
    for (const auto& item : fixture().file.playlist) media.push_back((fixture().json5_root / item.file).string());
    for (auto _ : state) {
        struct stat info {};
        for (const auto& file : media) benchmark::DoNotOptimize(::stat(file.c_str(), &info));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_SaveFloorFlushedWriteAndStats)->Unit(benchmark::kMillisecond);

// Collects the mean time per iteration of each benchmark for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void print_ratio(const char* label, const std::string& measured, const std::string& floor, double goal) const {
        const auto m = times_.find(measured), f = times_.find(floor);
        if (m == times_.end() || f == times_.end() || f->second <= 0) return;
        std::printf("%s: %.2fx its floor (goal <= %.1fx)\n", label, m->second / f->second, goal);
    }

private:
    std::map<std::string, double> times_;
};

// Peak heap of `work` above what was in use before it, in bytes.
template <class Work>
long peak_growth(Work&& work) {
    const long before = heap_in_use.load();
    heap_peak.store(before);
    work();
    return heap_peak.load() - before;
}

// The load command answered through the dispatcher, against reading the file alone; and,
// for comparison, the answer made the way it once was, through a JSON tree.
void print_load_memory() {
    const fs::path root = fixture().json_root;
    const std::string path = (root / "playlist.brv").string();
    commands::HostContext context;
    commands::Workers workers(1);
    commands::Dispatcher dispatcher(commands::command_table(), context, workers, nullptr);
    std::vector<double> ratios, tree_ratios;
    for (int round = 0; round < 3; ++round) {
        const long floor = peak_growth([&] { benchmark::DoNotOptimize(platform::read_file(path)); });
        const long command = peak_growth([&] {
            dispatcher.dispatch("load_playlist_file", commands::Payload::json(Json{{"playRoot", root.string()}}),
                                [](Answer answer) { benchmark::DoNotOptimize(answer.envelope()); });
        });
        const long tree = peak_growth([&] {
            auto loaded = playlist::load_playlist_file(root.string());
            benchmark::DoNotOptimize(Answer::success(playlist::to_json(loaded.value())).envelope());
        });
        ratios.push_back(static_cast<double>(command) / static_cast<double>(floor));
        tree_ratios.push_back(static_cast<double>(tree) / static_cast<double>(floor));
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(tree_ratios.begin(), tree_ratios.end());
    std::printf("load_playlist_file answer, peak memory / reading the file: median %.2fx (spread %.2f-%.2fx); "
                "through a JSON tree it would be %.2fx\n",
                ratios[1], ratios[0], ratios[2], tree_ratios[1]);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("%d items, %zu bytes as written\n", kItems, fixture().json_text.size());
    reporter.print_ratio("load (JSON5) / nlohmann parse of the same JSON", "BM_LoadJson5", "BM_LoadFloorNlohmannParse",
                         2.0);
    reporter.print_ratio("save / bare write of the same bytes", "BM_Save", "BM_SaveFloorBareWrite", 1.5);
    reporter.print_ratio("save / flushed write of the same bytes plus a stat per item", "BM_Save",
                         "BM_SaveFloorFlushedWriteAndStats", 1.5);
    print_load_memory();
    fs::remove_all(fixture().json5_root.parent_path());
    benchmark::Shutdown();
    return 0;
}
