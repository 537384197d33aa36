/*
 * Keeps the set of granted folders in normalised absolute form and checks asked paths against it.
 * The check is a prefix test that only matches whole components. grant() validates, normalises and
 * skips duplicates, while allowed() normalises the asked path the same way, so both sides compare
 * in one form.
 */
#include "play_root/media_grants.hpp"

#include <algorithm>

#include "common/path_text.hpp"
#include "platform/platform.hpp"
#include "play_root/path_rules.hpp"

namespace brivo::play_root {

namespace {

// Both are normalised: a root ("/", "C:\") ends in a separator, nothing else does. Only the
// system's own separators count: elsewhere "\" is part of a name.
bool inside(std::string_view folder, std::string_view path) {
    // A plain prefix is not enough: "/plays/a" is a prefix of "/plays/ab". The next byte must be a
    // separator, or the folder must be a root such as "/" or "C:\" that already ends in one.
    if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) return false;
    const auto is_separator = platform::is_system_path_separator;
    return path.size() == folder.size() || is_separator(folder.back()) || is_separator(path[folder.size()]);
}

}  // namespace

Result<std::monostate, std::string> MediaGrants::grant(std::string_view folder) {
    // Empty and NUL paths are caught before normalisation so the failure can name the reason.
    if (folder.empty()) return Failure{std::string("Cannot grant media access: the play-root path is empty")};
    if (has_nul(folder)) {
        return Failure{std::string("Cannot grant media access: the play-root path contains a NUL character")};
    }
    auto normalized = normalize_absolute_path(folder);
    if (!normalized) {
        return Failure{"Cannot grant media access to " + std::string(folder) + ": the play-root path is not absolute"};
    }
    std::lock_guard lock(mutex_);
    if (std::find(folders_.begin(), folders_.end(), *normalized) == folders_.end()) {
        folders_.push_back(std::move(*normalized));
    }
    return std::monostate{};
}

std::optional<std::string> MediaGrants::allowed(std::string_view path) const {
    auto normalized = normalize_absolute_path(path);
    // A relative path, or one whose ".." climbs above its root, is refused.
    if (!normalized) return std::nullopt;
    std::lock_guard lock(mutex_);
    const bool granted = std::any_of(folders_.begin(), folders_.end(),
                                     [&](const std::string& folder) { return inside(folder, *normalized); });
    if (!granted) return std::nullopt;
    return normalized;
}

std::vector<std::string> MediaGrants::folders() const {
    std::lock_guard lock(mutex_);
    return folders_;
}

}  // namespace brivo::play_root
