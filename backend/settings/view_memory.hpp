#pragma once

// What the editor remembers of how a play-root looked (where its nodes stood, which view
// aids were on), one small file per play-root in the settings folder. It is a convenience:
// whatever cannot be read back exactly as written is ignored.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.hpp"
#include "common/result.hpp"

namespace brivo::settings {

// Far above what thousands of node positions take; a larger file is not one of ours.
inline constexpr std::uint64_t kMaxViewMemorySize = 4 * 1024 * 1024;

// The play-root path as its file is keyed and stamped: repeated and trailing separators
// dropped, so "/show/" and "/show" share one memory.
std::string normalised_play_root(std::string_view play_root);

// The file's name inside the settings folder, made from a hash of the normalised path so
// that no text in the path can choose where the file goes.
std::string view_memory_file_name(std::string_view play_root);

// The stored object for `play_root` (its "play_root" member included), or nothing when
// there is no file or no settings folder. A file that is unreadable, too large, not a JSON
// object, nested absurdly deep, or stamped with another play-root fails, naming the reason:
// the caller ignores it but may say why.
Result<std::optional<Json>, std::string> read_view_memory(const std::string& settings_dir,
                                                          std::string_view play_root);

// Replaces the play-root's file with `memory`'s members, stamped with the play-root; the
// file is replaced whole, as the settings are. Fails for a value that is not an object or
// that would be refused on reading.
Result<std::monostate, std::string> write_view_memory(const std::string& settings_dir, std::string_view play_root,
                                                      const Json& memory);

}  // namespace brivo::settings
