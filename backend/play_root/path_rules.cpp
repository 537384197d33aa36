#include "play_root/path_rules.hpp"

#include <cctype>

#include "play_root/media_name.hpp"
#include "platform/platform.hpp"

namespace brivo::play_root {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_drive(std::string_view text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// The text up to the next separator, consumed from `rest`.
std::string_view take_segment(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    std::string_view segment = rest.substr(0, end);
    rest.remove_prefix(end);
    return segment;
}

void skip_separators(std::string_view& rest) {
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
}

std::string upper_drive(std::string_view text) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])))) + ":";
}

// Reads a Windows prefix off the front of `rest`, if there is one.
std::optional<PathComponent> take_prefix(std::string_view& rest) {
    using Kind = PathComponent::Kind;
    if (rest.size() >= 2 && is_separator(rest[0]) && is_separator(rest[1])) {
        std::string_view after = rest.substr(2);
        if (after.size() >= 2 && (after[0] == '?' || after[0] == '.') && is_separator(after[1])) {
            bool verbatim = after[0] == '?';
            after.remove_prefix(2);
            std::string_view first = take_segment(after);
            if (!verbatim) {
                rest = after;
                return PathComponent{Kind::device, std::string(first)};
            }
            if (first == "UNC") {
                skip_separators(after);
                std::string server(take_segment(after));
                skip_separators(after);
                std::string share(take_segment(after));
                rest = after;
                return PathComponent{Kind::verbatim_unc, server + "\\" + share};
            }
            rest = after;
            if (first.size() == 2 && is_drive(first)) return PathComponent{Kind::verbatim_drive, upper_drive(first)};
            return PathComponent{Kind::verbatim, std::string(first)};
        }
        // "\\server\share": a share needs both names; "\\" alone is just a root.
        std::string_view probe = after;
        std::string_view server = take_segment(probe);
        if (!server.empty() && !probe.empty()) {
            skip_separators(probe);
            std::string_view share = take_segment(probe);
            if (!share.empty()) {
                rest = probe;
                return PathComponent{Kind::unc, std::string(server) + "\\" + std::string(share)};
            }
        }
        return std::nullopt;
    }
    if (is_drive(rest)) {
        PathComponent drive{Kind::drive, upper_drive(rest)};
        rest.remove_prefix(2);
        return drive;
    }
    return std::nullopt;
}

}  // namespace

std::vector<PathComponent> split_path_components(std::string_view path) {
    using Kind = PathComponent::Kind;
    std::vector<PathComponent> components;
    std::string_view rest = path;
    if (auto prefix = take_prefix(rest)) components.push_back(std::move(*prefix));
    if (!rest.empty() && is_separator(rest.front())) {
        components.push_back({Kind::root, ""});
        skip_separators(rest);
    }
    bool at_start = components.empty();
    while (!rest.empty()) {
        std::string_view segment = take_segment(rest);
        skip_separators(rest);
        if (segment == ".") {
            if (at_start) components.push_back({Kind::current, "."});
        } else if (segment == "..") {
            components.push_back({Kind::parent, ".."});
        } else {
            components.push_back({Kind::normal, std::string(segment)});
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
    // Only the system's own separators: where "\" is part of a name, reading it as a
    // separator would let a folder named "x\..\.." stand for its grandparent.
    if (path.empty() || !platform::is_path_separator(path.front())) return std::nullopt;
    if (path.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> kept;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && platform::is_path_separator(path[i])) ++i;
        const std::size_t start = i;
        while (i < path.size() && !platform::is_path_separator(path[i])) ++i;
        std::string_view segment = path.substr(start, i - start);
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
