#include "playlist/save_check.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <filesystem>
#include <unordered_map>

#include "platform/files.hpp"

namespace brivo::playlist {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_drive(std::string_view text) {
    return text.size() == 2 && text[1] == ':' && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

bool is_blank(std::string_view text) {
    for (std::int32_t i = 0, size = static_cast<std::int32_t>(text.size()); i < size;) {
        UChar32 c;
        U8_NEXT(text.data(), i, size, c);
        if (c < 0 || !u_isUWhiteSpace(c)) return false;
    }
    return true;
}

// Paths in a playlist may be written on Windows, so they are taken apart by its rules
// whatever system reads them.
std::string_view strip_prefix(std::string_view path) {
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        // \\server\share is a prefix, not a file name.
        std::size_t pos = 2;
        for (int part = 0; part < 2 && pos <= path.size(); ++part) {
            while (pos < path.size() && !is_separator(path[pos])) ++pos;
            if (pos < path.size()) ++pos;
        }
        return path.substr(std::min(pos, path.size()));
    }
    if (path.size() >= 2 && is_drive(path.substr(0, 2))) return path.substr(2);
    return path;
}

bool is_missing_file(const std::filesystem::path& play_root, const std::string& media_path, const std::string& file) {
    const std::filesystem::path path(file);
    // An absolute media_path or file replaces what stands before it.
    const std::filesystem::path full = path.is_absolute() ? path : play_root / media_path / path;
    return !platform::is_regular_file(full.string());
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string_view base_name(std::string_view path) {
    std::string_view rest = strip_prefix(path);
    while (!rest.empty()) {
        std::size_t end = rest.size();
        while (end > 0 && is_separator(rest[end - 1])) --end;
        std::size_t start = end;
        while (start > 0 && !is_separator(rest[start - 1])) --start;
        const std::string_view component = rest.substr(start, end - start);
        if (component == "..") return path;
        if (!component.empty() && component != ".") return component;
        rest = rest.substr(0, start);
    }
    return path;
}

const Item* resolve_reference(const std::vector<Item>& items, std::string_view reference) {
    for (const auto& item : items) {
        if (item.id == reference) return &item;
    }
    for (const auto& item : items) {
        if (base_name(item.file) == reference) return &item;
    }
    return nullptr;
}

std::vector<std::string> save_check(const PlaylistFile& file, const std::string& play_root) {
    std::vector<std::string> problems;

    // One message per repeated id, in the order in which each is first seen again.
    std::unordered_map<std::string_view, int> seen;
    seen.reserve(file.playlist.size());
    for (const auto& item : file.playlist) {
        if (++seen[item.id] == 2) problems.push_back("Duplicate id " + in_quotes(item.id) + " is used by more than one item.");
    }

    if (is_blank(file.play_start)) {
        problems.emplace_back("play_start is not set — mark one item as the start item.");
    } else if (!resolve_reference(file.playlist, file.play_start)) {
        problems.push_back("play_start " + in_quotes(file.play_start) + " doesn't match any item.");
    }

    const std::filesystem::path root(play_root);
    for (const auto& item : file.playlist) {
        if (is_missing_file(root, file.media_path, item.file)) {
            problems.push_back("Item " + in_quotes(item.id) + ": file " + in_quotes(item.file) + " doesn't exist.");
        }
        if (item.reversed_file && is_missing_file(root, file.media_path, *item.reversed_file)) {
            problems.push_back("Item " + in_quotes(item.id) + ": reversed_file " + in_quotes(*item.reversed_file) +
                               " doesn't exist.");
        }
    }
    return problems;
}

}  // namespace brivo::playlist
