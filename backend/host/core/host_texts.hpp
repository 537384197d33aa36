#pragma once

// Every text a host shows or writes of its own: all hosts take their words from here, so
// that the Linux and Windows hosts cannot drift apart.

#include <string>
#include <string_view>

#include "common/app_config.hpp"

namespace brivo::host {

// A host that cannot start (no display, no web view) says so on standard error in these
// words, followed by the cause, and ends with a non-zero status.
inline std::string fatal_text(std::string_view cause) {
    return std::string(app::kProductName) + ": the application could not be run: " + std::string(cause);
}

// What the author is told when the page's process ended after the start, before the UI
// starts again at the start screen.
inline constexpr std::string_view kPageEndedTitle = "Editor stopped";
inline constexpr std::string_view kPageEndedText =
    "The editor stopped unexpectedly. Changes made since the last save are lost; the editor starts again at "
    "the start screen.";
// The same, when the web view itself is gone with the page and the window closes.
inline constexpr std::string_view kPageEndedClosingText =
    "The editor stopped unexpectedly. Changes made since the last save are lost.";

// Causes for fatal_text that every host can meet.
inline constexpr std::string_view kNoEntryDocument = "the embedded user interface has no entry document";
// `process` is how the host names the process that runs its page.
inline std::string page_ended_while_starting(std::string_view process) {
    return "the " + std::string(process) + " ended while starting";
}
inline std::string page_ends_in_a_loop(std::string_view process, int times, int seconds) {
    return "the " + std::string(process) + " ended " + std::to_string(times) + " times in a row, each time within " +
           std::to_string(seconds) + " seconds of the page's start";
}

// A box's own buttons where the host labels them itself (Windows draws the system's).
inline constexpr std::string_view kOkLabel = "OK";
inline constexpr std::string_view kCancelLabel = "Cancel";

// The body of a request for a UI file that does not exist.
inline constexpr std::string_view kNotFoundText = "Not found";

}  // namespace brivo::host
