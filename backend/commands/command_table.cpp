#include "commands/command_table.hpp"

#include "play_root/play_root.hpp"

namespace brivo::commands {

std::vector<Command> command_table() {
    std::vector<Command> table;
    table.push_back(command(
        "validate_play_root", Kind::sync,
        [](HostContext&, std::string path) -> CommandResult {
            return play_root::to_json(play_root::validate_play_root(path));
        },
        arg<std::string>("path")));
    table.push_back(command(
        "scan_play_root", Kind::sync,
        [](HostContext&, std::string path) -> CommandResult { return play_root::to_json(play_root::scan_play_root(path)); },
        arg<std::string>("path")));
    // Thumbnails on macOS come from the web view itself; the command exists so that the
    // same UI can ask on every system.
    table.push_back(command(
        "generate_video_thumbnail_macos", Kind::sync,
        [](HostContext&, std::string) -> CommandResult { return Json(nullptr); }, arg<std::string>("filePath")));
    return table;
}

}  // namespace brivo::commands
