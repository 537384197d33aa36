#pragma once

// What a host implements so that the shared host core can run inside it.
//
// The core (HostCore, host_core.hpp) owns the command dispatcher and the threads its
// asynchronous commands run on (a thread per picker, a bounded queue of media reads), the
// media grants, the close-request rule and the decoding of the page's requests. A host
// only adapts its transport and its native services:
//
//   transport  - hand every request the page sends (JSON text, the shape in
//                ui/src/host/protocol.ts) to HostCore::handle_message on the UI thread and
//                send back the text it replies with, exactly once; serve
//                HostCore::serve_media for media URLs and serve_ui_file (embedded_ui.hpp)
//                for the UI's files.
//   window     - the operations below, called on the UI thread; on a close request from
//                the host's own side (a window's close button, Alt+F4) ask
//                HostCore::close_requested whether to close. A desktop host hands what
//                its web view reports about the page to a PageLifecycle
//                (page_lifecycle.hpp) and carries out what it decides.
//   dialogs    - commands::DialogService, called on a worker thread that waits for the
//                author's choice; the host shows the dialog on its UI thread.
//
// How a request and its answer travel, and how the page hears of a close request, is each
// host's own business; nothing here depends on it.

#include <functional>
#include <string>
#include <string_view>

#include "commands/host_context.hpp"
#include "host/core/message_box.hpp"

namespace brivo::host {

class HostPlatform {
public:
    virtual ~HostPlatform() = default;

    // The one road to the UI thread: callable from any thread, runs `task` there later.
    virtual void post_to_ui(std::function<void()> task) = 0;

    virtual commands::DialogService& dialogs() = 0;

    virtual void set_title(std::string_view title) = 0;
    // Tell the page that a close was requested; the window stays.
    virtual void notify_close_requested() = 0;
    // The window goes at once, and with it the application.
    virtual void destroy_window() = 0;
    // Shows the box without blocking the UI thread; `answer` runs on the UI thread with
    // message_box_answer(box, pressed) once the author has chosen.
    virtual void show_message_box(const MessageBox& box, std::function<void(std::string)> answer) = 0;
};

}  // namespace brivo::host
