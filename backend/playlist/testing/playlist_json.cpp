/*
 * Builds the nlohmann tree of a PlaylistFile member by member, walking the same fields in the same
 * order as the text writer. The per-item conversion is private here and is reached only through
 * the file-level to_json.
 */
#include "playlist/testing/playlist_json.hpp"

namespace brivo::playlist {

namespace {

// The key is added only when the optional holds a value, so an absent field is left out entirely
// rather than written as null.
template <class T>
void put_optional(Json& object, const char* key, const std::optional<T>& value) {
    if (value) object.emplace(key, *value);
}

Json to_json(const Item& item) {
    Json object = Json::object();
    object.emplace("type", item.type);
    object.emplace("id", item.id);
    object.emplace("file", item.file);
    put_optional(object, "volume", item.volume);
    put_optional(object, "timeout", item.timeout);
    put_optional(object, "next", item.next);
    put_optional(object, "reversed_file", item.reversed_file);
    put_optional(object, "on_start_send", item.on_start_send);
    put_optional(object, "on_end_send", item.on_end_send);
    // The trigger arrays are emplaced even when they are empty, giving [] just as the text writer
    // does, so both outputs keep the same members.
    Json serial = Json::array();
    for (const auto& trigger : item.serial_triggers) {
        Json entry = Json::object();
        entry.emplace("receive", trigger.receive);
        entry.emplace("jump_to", trigger.jump_to);
        serial.push_back(std::move(entry));
    }
    object.emplace("serial_triggers", std::move(serial));
    Json timed = Json::array();
    for (const auto& trigger : item.time_triggers) {
        Json entry = Json::object();
        entry.emplace("elapsed_ms", trigger.elapsed_ms);
        entry.emplace("send", trigger.send);
        timed.push_back(std::move(entry));
    }
    object.emplace("time_triggers", std::move(timed));
    return object;
}

}  // namespace

Json to_json(const PlaylistFile& file) {
    Json object = Json::object();
    object.emplace("play_start", file.play_start);
    object.emplace("media_path", file.media_path);
    put_optional(object, "authored_with", file.authored_with);
    Json items = Json::array();
    // The underlying array is reserved to the item count so that large playlists are built without
    // regrowth.
    items.get_ref<Json::array_t&>().reserve(file.playlist.size());
    for (const auto& item : file.playlist) items.push_back(to_json(item));
    object.emplace("playlist", std::move(items));
    return object;
}

}  // namespace brivo::playlist
