/*
 * Parses the arguments into a CommandLine, then acts on it. Help and version are printed to stdout
 * with status 0. Refusals go to stderr with the usage and status 2. A run passes the absolute
 * play-root into the application options. Parsing stops at the first help, version or refusal, so
 * earlier arguments decide: "--bogus --help" is refused.
 */
#include "host/gtk/command_line.hpp"

#include <glib.h>

#include <cstdio>
#include <string_view>

#include "common/app_config.hpp"
#include "host/gtk/app.hpp"
#include "host/gtk/glib_ptr.hpp"

namespace brivo::host::gtk {

namespace {

constexpr std::string_view kUsage =
    "usage: brivo-rezevi [PLAY-ROOT]\n"
    "Opens the editor. With PLAY-ROOT, opens that folder as if it had been chosen on the start screen.\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

CommandLine refuse(std::string why) {
    CommandLine line;
    line.action = CommandLine::Action::refuse;
    line.refusal = std::move(why);
    return line;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine line;
    bool options_end = false;
    // argv[0] is the program name and is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After "--", every argument is a play-root, so a folder whose name starts with '-' can
        // still be given.
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (!options_end && (arg == "--help" || arg == "-h")) {
            line.action = CommandLine::Action::help;
            return line;
        } else if (!options_end && arg == "--version") {
            line.action = CommandLine::Action::version;
            return line;
        } else if (!options_end && arg.size() > 1 && arg.front() == '-') {
            return refuse("unknown option " + std::string(arg));
        } else if (line.play_root) {
            return refuse("one play-root at a time");
        } else if (arg.empty()) {
            return refuse("the play-root is an empty text");
        } else if (!g_utf8_validate(arg.data(), static_cast<gssize>(arg.size()), nullptr)) {
            // The page and the settings file carry paths as UTF-8 text.
            return refuse("the play-root's name is not UTF-8 text");
        } else {
            // Resolves a relative path against the working folder and collapses "." and ".." in
            // the text. argv[i] is used because GLib needs a NUL-terminated string.
            GCharPtr absolute(g_canonicalize_filename(argv[i], nullptr));
            line.play_root = absolute.get();
        }
    }
    return line;
}

int run_with_arguments(int argc, char** argv, AppOptions options) {
    const CommandLine line = parse_command_line(argc, argv);
    switch (line.action) {
        case CommandLine::Action::help:
            // Printed with fputs, so the usage gets no extra newline; kUsage ends with its own.
            std::fputs(std::string(kUsage).c_str(), stdout);
            return 0;
        case CommandLine::Action::version:
            std::printf("%s %s\n", std::string(app::kProductName).c_str(), std::string(app::kVersion).c_str());
            return 0;
        case CommandLine::Action::refuse:
            // The refusal reason comes first, then the full usage to show the accepted form.
            std::fprintf(stderr, "brivo-rezevi: %s\n%s", line.refusal.c_str(), std::string(kUsage).c_str());
            return 2;
        case CommandLine::Action::run:
            break;
    }
    // Overwrites any start_play_root the caller set, with nothing when no path was given.
    options.start_play_root = line.play_root;
    return run_app(options);
}

}  // namespace brivo::host::gtk
