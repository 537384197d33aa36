#pragma once

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "host/gtk/glib_ptr.hpp"

namespace brivo::host::gtk {

// The page's side of one call: the promise that `postMessage` returned. It is settled
// exactly once. An owner that goes without having answered settles it with a failure,
// because WebKit would otherwise resolve it with `undefined`, which the page cannot
// tell from a value. Use on the UI thread only.
class ScriptReply {
public:
    // Adds references to the reply and to the script context of the message.
    ScriptReply(WebKitScriptMessageReply* reply, JSCValue* message);
    ScriptReply(ScriptReply&&) noexcept = default;
    ScriptReply& operator=(ScriptReply&&) = delete;
    ScriptReply(const ScriptReply&) = delete;
    ScriptReply& operator=(const ScriptReply&) = delete;
    ~ScriptReply();

    // Resolves the promise with `envelope`, the JSON text {"ok":…} or {"err":…}.
    void send(std::string_view envelope);

private:
    UniqueHandle<WebKitScriptMessageReply*, FreeWith<webkit_script_message_reply_unref>> reply_;
    GObjectPtr<JSCContext> context_;
};

}  // namespace brivo::host::gtk
