#include "play_root/path_rules.hpp"

#include "common/path_text.hpp"
#include "play_root/media_name.hpp"
#include "platform/platform.hpp"

namespace brivo::play_root {

std::vector<PathComponent> split_path_components(std::string_view path) {
    using Kind = PathComponent::Kind;
    std::vector<PathComponent> components;
    std::string_view rest = path;
    if (auto prefix = take_windows_prefix(rest)) components.push_back({Kind::prefix, {}, std::move(*prefix)});
    if (!rest.empty() && is_path_separator(rest.front())) {
        components.push_back({Kind::root, {}, {}});
        skip_path_separators(rest);
    }
    bool at_start = components.empty();
    while (!rest.empty()) {
        std::string_view segment = take_path_segment(rest);
        skip_path_separators(rest);
        if (segment == ".") {
            if (at_start) components.push_back({Kind::current, {}, {}});
        } else if (segment == "..") {
            components.push_back({Kind::parent, {}, {}});
        } else {
            components.push_back({Kind::normal, std::string(segment), {}});
        }
        at_start = false;
    }
    return components;
}

Result<std::string, std::string> relink_reference(std::string_view play_root, std::string_view subfolder,
                                                  std::string_view chosen_file) {
    auto refusal = [&] {
        return Failure{"Selected file must be directly inside " + std::string(subfolder) + "/"};
    };
    auto expected = split_path_components(platform::join_path(play_root, subfolder));
    auto chosen = split_path_components(chosen_file);
    if (chosen.size() != expected.size() + 1) return refusal();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!(chosen[i] == expected[i])) return refusal();
    }
    // A picker never answers "videos/..", but the answer must name a file either way.
    const PathComponent& name = chosen.back();
    if (name.kind != PathComponent::Kind::normal) return refusal();
    return std::string(subfolder) + "/" + to_valid_utf8(name.text);
}

std::optional<std::string> normalize_absolute_path(std::string_view path) {
    if (path.empty() || !is_path_separator(path.front()) || has_nul(path)) return std::nullopt;
    std::vector<std::string_view> kept;
    std::string_view rest = path;
    while (!rest.empty()) {
        skip_path_separators(rest);
        std::string_view segment = take_path_segment(rest);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (kept.empty()) return std::nullopt;
            kept.pop_back();
            continue;
        }
        kept.push_back(segment);
    }
    std::string normalized;
    for (auto segment : kept) {
        normalized += '/';
        normalized += segment;
    }
    return normalized.empty() ? "/" : normalized;
}

}  // namespace brivo::play_root
