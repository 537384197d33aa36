// Feeds arbitrary bytes to the JSON5 reader and the playlist reader. Beyond not crashing,
// whatever the playlist reader accepts must be written exactly as nlohmann's dump(2) would,
// and survive being read back, through both the file reader and the command-interface
// reader, unchanged.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json5/reader.hpp"
#include "playlist/load_save.hpp"
#include "playlist/reading.hpp"
#include "playlist/testing/playlist_json.hpp"
#include "playlist/writing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool well_formed = !json5::check_document(text).has_value();

    auto raw = playlist::read_playlist_text(text);
    if (!raw) return 0;
    if (!well_formed) std::abort();  // the record reader accepted what the syntax check refused

    const playlist::PlaylistFile file = playlist::assign_ids(std::move(raw.value()));
    const std::string written = playlist::playlist_file_text(file);
    if (written != playlist::to_json(file).dump(2)) std::abort();
    auto reread = playlist::read_playlist_text(written);
    if (!reread || playlist::assign_ids(std::move(reread.value())) != file) std::abort();
    auto from_argument = playlist::playlist_from_json(Json::parse(written));
    if (!from_argument || from_argument.value() != file) std::abort();
    return 0;
}
