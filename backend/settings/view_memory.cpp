/*
 * Stores one JSON object per play-root in the settings folder. The file name is hashed from the
 * normalised path, and the same normalised path is stamped inside the file. Writing checks shape,
 * depth and size before replacing the file whole, and reading applies the same limits. A failed
 * read names the file and the reason. Both sides normalise the play-root the same way, which is
 * what lets differently spelled paths share one file.
 */
#include "settings/view_memory.hpp"

#include <cstdint>
#include <cstdio>

#include "common/fnv1a.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"
#include "settings/settings.hpp"

namespace brivo::settings {

namespace {

// Positions sit three levels down; a deeper value would only risk the stack of the
// recursive writers that turn it back into text.
constexpr int kMaxDepth = 16;

// Stops descending at the limit, so its own recursion stays bounded too.
bool depth_within(const Json& value, int remaining) {
    // Numbers, strings, booleans and null add no depth, so they pass with whatever budget is left.
    if (!value.is_structured()) return true;
    // A container with no budget left fails without its elements being visited, which keeps this
    // recursion no deeper than its starting budget.
    if (remaining == 0) return false;
    // Iterating an object visits its member values, so objects and arrays each count as one level.
    // With a budget of 15, the top object and up to fourteen containers nested below it pass; a
    // sixteenth level fails.
    for (const auto& element : value) {
        if (!depth_within(element, remaining - 1)) return false;
    }
    return true;
}

}  // namespace

// Runs of separators collapse to their first character and trailing ones are cut, but a lone
// separator is kept. For example, "/shows//lobby/" gives "/shows/lobby", and "/" stays "/". The
// platform decides which characters are separators; nothing else, such as case or dots, is
// changed.
std::string normalised_play_root(std::string_view play_root) {
    const auto is_separator = platform::is_system_path_separator;
    std::string out;
    out.reserve(play_root.size());
    for (char c : play_root) {
        if (is_separator(c) && !out.empty() && is_separator(out.back())) continue;
        out.push_back(c);
    }
    while (out.size() > 1 && is_separator(out.back())) out.pop_back();
    return out;
}

std::string view_memory_file_name(std::string_view play_root) {
    // Sixteen hex digits hold the 64-bit hash, and the seventeenth byte takes snprintf's
    // terminating zero. %016llx pads with zeros, so every name has the same length.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(fnv1a_64(normalised_play_root(play_root))));
    return std::string("view-") + hex + ".json";
}

Result<std::optional<Json>, std::string> read_view_memory(const std::string& settings_dir,
                                                          std::string_view play_root) {
    // With no settings folder nothing can have been stored, so the answer is empty rather than a
    // failure.
    if (settings_dir.empty()) return std::optional<Json>();
    const std::string name = view_memory_file_name(play_root);
    auto file = platform::ReadOnlyFile::open(platform::join_path(settings_dir, name));
    if (!file) {
        // Only a missing file gives an empty answer; any other refusal to open becomes a failure
        // that names the file.
        if (file.error() == platform::ReadOnlyFile::Refusal::missing) return std::optional<Json>();
        return Failure{name + " may not be read"};
    }
    if (file.value().size() > kMaxViewMemorySize) return Failure{name + " is too large to be ours"};
    // The buffer is sized from the file's reported size, and a short read is a failure, so a file
    // that shrinks between the two calls is never parsed half-read.
    std::string text(static_cast<std::size_t>(file.value().size()), '\0');
    if (file.value().read_at(0, text.data(), text.size()) != text.size()) return Failure{name + " could not be read"};

    bool too_deep = false;
    // allow_exceptions is false, so malformed text gives a discarded value instead of throwing.
    // The callback sees every event with its depth; once a level beyond kMaxDepth appears, it
    // returns false for that event and every one after it.
    Json memory = Json::parse(
        text,
        [&](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) too_deep = true;
            return !too_deep;
        },
        false);
    // too_deep is checked before anything else, so a deep file is reported as deep whatever shape
    // the pruned parse left behind.
    if (too_deep) return Failure{name + " is nested too deeply"};
    if (memory.is_discarded()) return Failure{name + " is not valid JSON"};
    if (!memory.is_object()) return Failure{name + " does not hold an object"};
    auto stamp = memory.find("play_root");
    // The stamp must equal the normalised form of the requested path. A missing stamp or a
    // non-string one counts as written for another play-root.
    if (stamp == memory.end() || !stamp->is_string() ||
        stamp->get<std::string>() != normalised_play_root(play_root)) {
        return Failure{name + " was written for another play-root"};
    }
    return std::optional<Json>(std::move(memory));
}

Result<std::monostate, std::string> write_view_memory(const std::string& settings_dir, std::string_view play_root,
                                                      const Json& memory) {
    if (!memory.is_object()) return Failure{std::string("the view memory is not an object")};
    // The budget is one below kMaxDepth because depth_within spends one level on the top object
    // itself, so only the top object and up to fourteen containers beneath it pass.
    if (!depth_within(memory, kMaxDepth - 1)) return Failure{std::string("the view memory is nested too deeply")};
    auto settings_file = settings_path(settings_dir);  // makes the folder
    if (!settings_file) return Failure{std::move(settings_file.error())};

    // The stamp is inserted first, so it leads the written object. Any play_root member the caller
    // passed is skipped rather than copied over it.
    Json stamped = Json::object();
    stamped.emplace("play_root", normalised_play_root(play_root));
    for (auto member = memory.begin(); member != memory.end(); ++member) {
        if (member.key() != "play_root") stamped[member.key()] = member.value();
    }
    std::string text;
    try {
        text = stamped.dump(2);
    } catch (const std::exception& error) {
        // A path handed over as text need not be valid UTF-8 here; JSON cannot hold it.
        return Failure{std::string(error.what())};
    }
    // The limit applies to the final text, the same limit reading uses. An oversized memory
    // therefore returns before replace_file, and the earlier file stays.
    if (text.size() > kMaxViewMemorySize) return Failure{std::string("the view memory is too large")};
    auto written = platform::replace_file(platform::join_path(settings_dir, view_memory_file_name(play_root)), text);
    if (!written) return Failure{std::move(written.error())};
    return std::monostate{};
}

}  // namespace brivo::settings
