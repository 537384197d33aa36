#include "host/gtk/script_reply.hpp"

#include <string>
#include <utility>

#include "common/answer.hpp"

namespace brivo::host::gtk {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCValue* message)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(GObjectPtr<JSCContext>::ref(jsc_value_get_context(message))) {}

ScriptReply::~ScriptReply() {
    if (reply_) send(Answer::failure("the host ended this call without an answer").envelope());
}

void ScriptReply::send(std::string_view envelope) {
    if (!reply_) return;
    // The page parses the text itself, so the answer does not depend on how WebKit
    // converts values between script and native code.
    std::string text(envelope);
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_.get(), value.get());
    reply_.reset();
}

}  // namespace brivo::host::gtk
