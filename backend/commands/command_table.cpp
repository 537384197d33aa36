#include "commands/command_table.hpp"

#include "play_root/disk_watch.hpp"
#include "play_root/media_grants.hpp"
#include "play_root/media_name.hpp"
#include "play_root/path_rules.hpp"
#include "play_root/play_root.hpp"
#include "platform/platform.hpp"
#include "playlist/load_save.hpp"
#include "playlist/writing.hpp"
#include "settings/settings.hpp"
#include "settings/view_memory.hpp"

namespace brivo::commands {
namespace {

// The reader's thumbnail as the page takes it (its data URL, null for none, or the failure
// text), when the reader makes thumbnails of this kind; null otherwise, without looking.
CommandResult thumbnail_answer(HostContext& context, media::ThumbnailKind kind, const std::string& file_path) {
    if (!context.media || context.media->thumbnail_kind() != kind) return Json(nullptr);
    media::Thumbnail thumbnail = context.media->video_thumbnail(file_path);
    if (!thumbnail) return Failure{Json(std::move(thumbnail.error()))};
    return thumbnail.value() ? Json(std::move(*thumbnail.value())) : Json(nullptr);
}

// `object_text`, a JSON object written as compact text, with one more member at its end.
std::string with_member(std::string object_text, std::string_view key, const Json& value) {
    object_text.pop_back();
    if (object_text.size() > 1) object_text += ',';
    object_text += Json(std::string(key)).dump() + ':' + value.dump() + '}';
    return object_text;
}

}  // namespace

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
        [](HostContext&, std::string path) -> CommandResult {
            return CommandValue::written(play_root::scan_answer_text(play_root::scan_play_root(path)));
        },
        arg<std::string>("path")));
    // The Shell's thumbnail as a PNG data URL, from the host's media reader on Windows.
    // Every Windows call in it blocks, so it waits on the media queue; builds for other
    // systems answer null without looking at the path.
    table.push_back(command(
        "generate_video_thumbnail_windows", Kind::media,
        [](HostContext& context, std::string file_path) -> CommandResult {
            return thumbnail_answer(context, media::ThumbnailKind::shell, file_path);
        },
        arg<std::string>("filePath")));
    // A frame decoded with GStreamer as a PNG data URL, made by the host's media reader (a
    // helper process on Linux); the answer may take up to its time limit, so it waits on
    // the media queue. Builds for other systems answer null without looking.
    table.push_back(command(
        "generate_video_thumbnail_linux", Kind::media,
        [](HostContext& context, std::string file_path) -> CommandResult {
            return thumbnail_answer(context, media::ThumbnailKind::decoded, file_path);
        },
        arg<std::string>("filePath")));
    // No macOS thumbnail service is written yet, so the answer is always null (the page
    // then shows no preview); the command exists so that the same UI asks on every system.
    table.push_back(command(
        "generate_video_thumbnail_macos", Kind::sync,
        [](HostContext&, std::string) -> CommandResult { return Json(nullptr); }, arg<std::string>("filePath")));

    // --- Pickers and media access -------------------------------------------------------
    // The pickers wait on threads of their own for the author's choice, never behind media
    // reads; a host without a dialog service behaves as if the author cancelled.
    table.push_back(command("pick_play_root_folder", Kind::picker, [](HostContext& context) -> CommandResult {
        auto folder = context.dialogs ? context.dialogs->pick_folder(*context.caller) : std::nullopt;
        if (!folder) return Json(nullptr);
        return Json(play_root::to_valid_utf8(*folder));
    }));
    table.push_back(command(
        "pick_relink_file", Kind::picker,
        [](HostContext& context, std::string play_root, std::string subfolder) -> CommandResult {
            std::string expected = platform::join_path(play_root, subfolder);
            auto chosen =
                context.dialogs ? context.dialogs->pick_file("Locate file", expected, *context.caller) : std::nullopt;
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
            auto granted = context.grants->grant(path);
            if (!granted) return Failure{Json(std::move(granted.error()))};
            return Json(nullptr);
        },
        arg<std::string>("path")));
    // --- end of pickers and media access ------------------------------------------------

    // --- Settings, playlist load and save -----------------------------------------------
    table.push_back(command("get_last_play_root", Kind::sync, [](HostContext& context) -> CommandResult {
        auto last = settings::read_settings(context.settings_dir).last_play_root;
        return last ? Json(std::move(*last)) : Json(nullptr);
    }));
    table.push_back(command(
        "set_last_play_root", Kind::sync,
        [](HostContext& context, std::string path) -> CommandResult {
            auto stored = settings::set_last_play_root(context.settings_dir, path);
            if (!stored) return Failure{Json(std::move(stored.error()))};
            return Json(nullptr);
        },
        arg<std::string>("path")));
    table.push_back(command("get_recent_play_roots", Kind::sync, [](HostContext& context) -> CommandResult {
        return Json(settings::read_settings(context.settings_dir).recent_play_roots);
    }));
    // The playlist with, beside its members, `version_stamp`: which version of the file was
    // read, to be handed back on save. A playlist.brv that is no file fails with an object
    // naming what it is, so that the editor can show it where it shows no other load failure.
    table.push_back(command(
        "load_playlist_file", Kind::sync,
        [](HostContext&, std::string play_root) -> CommandResult {
            playlist::VersionStamp stamp;
            auto loaded = playlist::load_playlist_file(play_root, &stamp);
            if (!loaded) {
                auto& failure = loaded.error();
                if (failure.not_a_file) return Failure{Json{{"kind", "not_a_file"}, {"message", failure.message}}};
                return Failure{Json(std::move(failure.message))};
            }
            return CommandValue::written(
                with_member(playlist::playlist_answer_text(loaded.value()), "version_stamp",
                            Json(playlist::version_stamp_text(stamp))));
        },
        arg<std::string>("playRoot")));
    // Without `versionStamp`, as it always was: the file is replaced whatever stands there.
    // With it, the save is refused when playlist.brv has changed since that version, with an
    // object carrying the stamp of what stands there now, and a save answers the new stamp.
    table.push_back(command(
        "save_playlist_file", Kind::sync,
        [](HostContext&, std::string play_root, playlist::PlaylistFile file, std::string authored_with,
           std::optional<playlist::VersionStamp> expected) -> CommandResult {
            if (!expected) {
                auto saved = playlist::save_playlist_file(play_root, std::move(file), std::move(authored_with));
                if (!saved) return Failure{Json(std::move(saved.error()))};
                return Json(nullptr);
            }
            auto saved = playlist::save_playlist_file(play_root, std::move(file), std::move(authored_with), *expected);
            if (!saved) {
                auto& failure = saved.error();
                if (failure.changed_on_disk) {
                    return Failure{Json{{"kind", "changed_on_disk"},
                                        {"message", playlist::kChangedOnDiskText},
                                        {"version_stamp", playlist::version_stamp_text(*failure.changed_on_disk)}}};
                }
                return Failure{Json(std::move(failure.problems))};
            }
            return Json(playlist::version_stamp_text(saved.value()));
        },
        arg<std::string>("playRoot"), arg<playlist::PlaylistFile>("playlist"), arg<std::string>("authoredWith"),
        optional_arg<playlist::VersionStamp>("versionStamp")));
    // Where the play-root's nodes stood and which view aids were on, or null when nothing is
    // remembered. A damaged or foreign file fails with the reason, which the editor notes
    // before it starts afresh.
    table.push_back(command(
        "load_view_memory", Kind::sync,
        [](HostContext& context, std::string play_root) -> CommandResult {
            auto memory = settings::read_view_memory(context.settings_dir, play_root);
            if (!memory) return Failure{Json(std::move(memory.error()))};
            return memory.value() ? std::move(*memory.value()) : Json(nullptr);
        },
        arg<std::string>("playRoot")));
    table.push_back(command(
        "save_view_memory", Kind::sync,
        [](HostContext& context, std::string play_root, JsonObject memory) -> CommandResult {
            auto stored = settings::write_view_memory(context.settings_dir, play_root, memory.value);
            if (!stored) return Failure{Json(std::move(stored.error()))};
            return Json(nullptr);
        },
        arg<std::string>("playRoot"), arg<JsonObject>("memory")));
    // --- end of settings, playlist load and save ----------------------------------------

    // --- Following the disk -------------------------------------------------------------
    // Starts following the play-root's folders, ending any earlier watch: answers
    // {"watch": its id, "seen": the count of settled changes that wait_play_root_change
    // compares with}; null in a host that follows no folders.
    table.push_back(command(
        "watch_play_root", Kind::sync,
        [](HostContext& context, std::string path) -> CommandResult {
            if (!context.disk_watch) return Json(nullptr);
            auto watching = context.disk_watch->watch(path);
            return Json{{"watch", watching.id}, {"seen", watching.settled}};
        },
        arg<std::string>("path")));
    // Ends that watch, and leaves a later one alone.
    table.push_back(command(
        "stop_watching_play_root", Kind::sync,
        [](HostContext& context, std::uint64_t watch) -> CommandResult {
            if (context.disk_watch) context.disk_watch->stop(watch);
            return Json(nullptr);
        },
        arg<std::uint64_t>("watch")));
    // Answers, once a change in the play-root's folders has settled, the new count of
    // settled changes; the count it was given after a while with none; null once that
    // watch has ended. It waits, so it has a thread of its own, as a picker has.
    table.push_back(command(
        "wait_play_root_change", Kind::picker,
        [](HostContext& context, std::uint64_t watch, std::uint64_t seen) -> CommandResult {
            if (!context.disk_watch) return Json(nullptr);
            auto count = context.disk_watch->wait(watch, seen, *context.caller);
            return count ? Json(*count) : Json(nullptr);
        },
        arg<std::uint64_t>("watch"), arg<std::uint64_t>("seen")));
    // Whether playlist.brv is no longer the version the stamp describes (changed, made or
    // removed by anyone since).
    table.push_back(command(
        "playlist_changed_on_disk", Kind::sync,
        [](HostContext&, std::string play_root, playlist::VersionStamp stamp) -> CommandResult {
            auto matches = playlist::still_matches(stamp, platform::join_path(play_root, "playlist.brv"));
            if (!matches) return Failure{Json(std::move(matches.error()))};
            return Json(!matches.value());
        },
        arg<std::string>("playRoot"), arg<playlist::VersionStamp>("versionStamp")));
    // --- end of following the disk -------------------------------------------------------

    // --- Playback simulator --------------------------------------------------------------
    // A video's length in milliseconds, or null where it cannot be told. On the media queue:
    // the host's media reader reads the file and may take up to its time limit.
    table.push_back(command(
        "probe_media_duration", Kind::media,
        [](HostContext& context, std::string file_path) -> CommandResult {
            auto duration = context.media ? context.media->media_duration(file_path) : std::nullopt;
            return duration ? Json(*duration) : Json(nullptr);
        },
        arg<std::string>("filePath")));
    // --- end of playback simulator -------------------------------------------------------

    return table;
}

}  // namespace brivo::commands
