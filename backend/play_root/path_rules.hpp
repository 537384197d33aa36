#pragma once

// Purely textual path rules: no file-system lookup, no links followed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/path_text.hpp"
#include "common/result.hpp"

namespace brivo::play_root {

// One component of a path split for comparison. A Windows prefix is one component of its
// own, followed by a root component when a separator comes after it.
struct PathComponent {
    enum class Kind { prefix, root, current, parent, normal };
    Kind kind;
    std::string text;                     // a normal component's name
    std::optional<WindowsPrefix> prefix;  // for Kind::prefix

    bool operator==(const PathComponent&) const = default;
};

// Both "\" and "/" separate components whatever system runs the code. Repeated separators
// count as one, a trailing separator adds nothing, "." is dropped except at the very start,
// ".." stays a component of its own.
std::vector<PathComponent> split_path_components(std::string_view path);

inline constexpr std::string_view kNameNotUtf8Message = "Rename this file: its name is not valid UTF-8.";

// The relative reference ("<subfolder>/<name>") for a file chosen to relink an item, or
// the refusal text when the file is not directly inside `<play_root>/<subfolder>` or its
// name is not valid UTF-8.
Result<std::string, std::string> relink_reference(std::string_view play_root, std::string_view subfolder,
                                                  std::string_view chosen_file);

// An absolute path with "." and ".." resolved lexically: "/"-rooted on POSIX systems, where
// only "/" separates ("\" is part of a name there); on Windows its drive, share or "\\?\"
// prefix (a drive letter upper-cased) and a root, then the components joined by "\", both
// separators read as one. Nothing when the path is not absolute on this system, holds a
// NUL, or climbs above the root.
std::optional<std::string> normalize_absolute_path(std::string_view path);

}  // namespace brivo::play_root
