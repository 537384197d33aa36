#include "commands/command_table.hpp"

#include "play_root/media_grants.hpp"
#include "play_root/media_name.hpp"
#include "play_root/path_rules.hpp"
#include "play_root/play_root.hpp"
#include "platform/platform.hpp"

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

    // --- Pickers and media access -------------------------------------------------------
    // The pickers wait on a worker for the author's choice; a host without a dialog
    // service behaves as if the author cancelled.
    table.push_back(command("pick_play_root_folder", Kind::async, [](HostContext& context) -> CommandResult {
        auto folder = context.dialogs ? context.dialogs->pick_folder() : std::nullopt;
        if (!folder) return Json(nullptr);
        return Json(play_root::to_valid_utf8(*folder));
    }));
    table.push_back(command(
        "pick_relink_file", Kind::async,
        [](HostContext& context, std::string play_root, std::string subfolder) -> CommandResult {
            std::string expected = platform::join_path(play_root, subfolder);
            auto chosen = context.dialogs ? context.dialogs->pick_file("Locate file", expected) : std::nullopt;
            if (!chosen) return Json(nullptr);
            auto reference = play_root::relink_reference(play_root, subfolder, *chosen);
            if (!reference) return Failure{Json(std::move(reference.error()))};
            return Json(std::move(reference.value()));
        },
        arg<std::string>("playRoot"), arg<std::string>("subfolder")));
    table.push_back(command(
        "register_play_root_asset_scope", Kind::sync,
        [](HostContext& context, std::string path) -> CommandResult {
            if (!context.grants) return Failure{Json("This host serves no media")};
            if (auto refusal = context.grants->grant(path)) return Failure{Json(std::move(*refusal))};
            return Json(nullptr);
        },
        arg<std::string>("path")));
    // --- end of pickers and media access ------------------------------------------------

    return table;
}

}  // namespace brivo::commands
