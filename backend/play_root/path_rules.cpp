#include "play_root/path_rules.hpp"

#include "common/path_text.hpp"
#include "common/utf8.hpp"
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
    // A repaired name would name no file: the item would only fail at the save.
    if (utf8::find_ill_formed(name.text) != std::string_view::npos) return Failure{std::string(kNameNotUtf8Message)};
    return std::string(subfolder) + "/" + name.text;
}

namespace {

// The canonical text of a Windows prefix: separators as "\\", a drive upper-cased.
std::string prefix_text(const WindowsPrefix& prefix) {
    using Kind = WindowsPrefix::Kind;
    switch (prefix.kind) {
        case Kind::drive: return prefix.text;
        case Kind::unc: return "\\\\" + prefix.text;
        case Kind::verbatim:
        case Kind::verbatim_drive: return "\\\\?\\" + prefix.text;
        case Kind::verbatim_unc: return "\\\\?\\UNC\\" + prefix.text;
        case Kind::device: return "\\\\.\\" + prefix.text;
    }
    return {};
}

}  // namespace

std::optional<std::string> normalize_absolute_path(std::string_view path) {
    if (has_nul(path)) return std::nullopt;
    std::string_view rest = path;
    std::string root = "/";
    char separator = '/';
    // Only the system's own separators: where "\" is part of a name, reading it as a
    // separator would let a folder named "x\..\.." stand for its grandparent.
    const auto is_separator = platform::is_system_path_separator;
    if (platform::absolute_paths_have_prefixes()) {
        auto prefix = take_windows_prefix(rest);
        if (!prefix) return std::nullopt;
        root = prefix_text(*prefix) + "\\";
        separator = '\\';
        // Only a drive may be followed by a relative path ("C:plays"); a share and the
        // extended forms are roots in themselves.
        if (prefix->kind == WindowsPrefix::Kind::drive && (rest.empty() || !is_separator(rest.front())))
            return std::nullopt;
    } else if (rest.empty() || !is_separator(rest.front())) {
        return std::nullopt;
    }
    std::vector<std::string_view> kept;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_separator(rest[i])) ++i;
        const std::size_t start = i;
        while (i < rest.size() && !is_separator(rest[i])) ++i;
        std::string_view segment = rest.substr(start, i - start);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (kept.empty()) return std::nullopt;
            kept.pop_back();
            continue;
        }
        kept.push_back(segment);
    }
    std::string normalized = root;
    for (auto segment : kept) {
        if (normalized.back() != separator) normalized += separator;
        normalized += segment;
    }
    return normalized;
}

}  // namespace brivo::play_root
