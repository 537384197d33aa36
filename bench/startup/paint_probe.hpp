#pragma once

// Tells the benchmark when a page has first been painted: after its load event, two
// animation frames later (the first frame is scheduled, the second follows its paint).
// The line "painted" on stdout is the signal.

#include <webkit2/webkit2.h>

#include <cstdio>

namespace brivo::bench {

inline void on_painted(WebKitUserContentManager*, JSCValue*, gpointer) {
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
}

inline void add_paint_probe(WebKitUserContentManager* content) {
    static constexpr const char* kScript =
        "addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() =>"
        " window.webkit.messageHandlers.benchPainted.postMessage(''))));";
    WebKitUserScript* script =
        webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                               nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(content, "benchPainted");
    g_signal_connect(content, "script-message-received::benchPainted", G_CALLBACK(on_painted), nullptr);
}

}  // namespace brivo::bench
