#pragma once

#include <array>
#include <optional>
#include <string>

#include "common/json.hpp"
#include "common/result.hpp"

namespace brivo::host {

struct MessageBox {
    enum class Kind { info, warning, error };
    enum class Buttons { ok, ok_cancel, custom };
    // Which button the author pressed; `dismissed` when the box was closed without one.
    enum class Pressed { yes, no, cancel, dismissed };

    std::string text;
    std::optional<std::string> title;
    Kind kind = Kind::info;
    Buttons buttons = Buttons::ok;
    // For Buttons::custom, the labels in the roles yes, no and cancel, in that order; a box
    // without a no button leaves out the second.
    std::array<std::string, 3> labels;
    bool has_no = true;

    bool operator==(const MessageBox&) const = default;
};

// From {"text":…, "title"?:…, "kind"?:…, "buttons"?:…}; the failure text otherwise.
Result<MessageBox, std::string> message_box_from_json(const Json& request);

// "Ok" for OK, "Cancel" for Cancel, a custom button's label; a box dismissed without a
// button answers as its cancel button would (OK when it has only OK).
std::string message_box_answer(const MessageBox& box, MessageBox::Pressed pressed);

}  // namespace brivo::host
