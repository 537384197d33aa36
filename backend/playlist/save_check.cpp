#include "playlist/save_check.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <unordered_map>

#include "common/path_text.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace brivo::playlist {

namespace {

bool is_blank(std::string_view text) {
    for (std::int32_t i = 0, size = static_cast<std::int32_t>(text.size()); i < size;) {
        UChar32 c;
        U8_NEXT(text.data(), i, size, c);
        if (c < 0 || !u_isUWhiteSpace(c)) return false;
    }
    return true;
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Tests media paths against the disk. Paths are joined into one reused buffer, since a
// large playlist costs one test per item.
class MediaFiles {
public:
    MediaFiles(const std::string& play_root, const std::string& media_path)
        : folder_(is_absolute(media_path) ? media_path : platform::join_path(play_root, media_path)) {}

    bool missing(const std::string& file) {
        if (is_absolute(file)) return !platform::is_regular_file(file);
        path_.assign(folder_);
        if (!path_.empty() && path_.back() != '/') path_ += '/';
        path_ += file;
        return !platform::is_regular_file(path_);
    }

private:
    std::string folder_;
    std::string path_;
};

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string_view base_name(std::string_view path) {
    // Paths in a playlist may be written on Windows, so they are taken apart by its rules
    // whatever system reads them: a prefix such as \\server\share is no file name.
    std::string_view rest = path;
    take_windows_prefix(rest);
    while (!rest.empty()) {
        std::size_t end = rest.size();
        while (end > 0 && is_path_separator(rest[end - 1])) --end;
        std::size_t start = end;
        while (start > 0 && !is_path_separator(rest[start - 1])) --start;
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

    MediaFiles media(play_root, file.media_path);
    for (const auto& item : file.playlist) {
        if (media.missing(item.file)) {
            problems.push_back("Item " + in_quotes(item.id) + ": file " + in_quotes(item.file) + " doesn't exist.");
        }
        if (item.reversed_file && media.missing(*item.reversed_file)) {
            problems.push_back("Item " + in_quotes(item.id) + ": reversed_file " + in_quotes(*item.reversed_file) +
                               " doesn't exist.");
        }
    }
    return problems;
}

}  // namespace brivo::playlist
