/*
 * Turns a page's message_box request into a MessageBox, refusing any malformed field with a short
 * text, and turns the button the author pressed back into the text the page receives. The labels
 * of custom buttons are kept by role, yes, no and cancel, in that order, so the answer can return
 * the label that was pressed.
 */
#include "host/core/message_box.hpp"

namespace brivo::host {

Result<MessageBox, std::string> message_box_from_json(const Json& request) {
    MessageBox box;
    auto text = request.find("text");
    // text is the one required field; title, kind and buttons each count as absent when missing or
    // null.
    if (text == request.end() || !text->is_string()) return Failure{std::string("message_box needs a text")};
    box.text = text->get<std::string>();
    if (auto title = request.find("title"); title != request.end() && !title->is_null()) {
        if (!title->is_string()) return Failure{std::string("message_box title must be a text")};
        box.title = title->get<std::string>();
    }
    if (auto kind = request.find("kind"); kind != request.end() && !kind->is_null()) {
        // Only the three texts are accepted; any other value is refused rather than defaulted.
        if (*kind == "info") {
            box.kind = MessageBox::Kind::info;
        } else if (*kind == "warning") {
            box.kind = MessageBox::Kind::warning;
        } else if (*kind == "error") {
            box.kind = MessageBox::Kind::error;
        } else {
            return Failure{std::string("message_box kind must be info, warning or error")};
        }
    }
    if (auto buttons = request.find("buttons"); buttons != request.end() && !buttons->is_null()) {
        if (*buttons == "Ok") {
            box.buttons = MessageBox::Buttons::ok;
        } else if (*buttons == "OkCancel") {
            box.buttons = MessageBox::Buttons::ok_cancel;
        } else if (buttons->is_object()) {
            box.buttons = MessageBox::Buttons::custom;
            // labels[i] takes the label of roles[i]; only no may be missing or null, which clears
            // has_no and leaves labels[1] unset.
            const char* roles[] = {"yes", "no", "cancel"};
            for (int i = 0; i < 3; ++i) {
                auto label = buttons->find(roles[i]);
                if (i == 1 && (label == buttons->end() || label->is_null())) {
                    box.has_no = false;
                    continue;
                }
                if (label == buttons->end() || !label->is_string()) {
                    return Failure{
                        std::string("message_box custom buttons need texts for yes and cancel, and for no if given")};
                }
                box.labels[i] = label->get<std::string>();
            }
        } else {
            return Failure{std::string("message_box buttons must be Ok, OkCancel or {yes, no?, cancel}")};
        }
    }
    return box;
}

std::string message_box_answer(const MessageBox& box, MessageBox::Pressed pressed) {
    using Pressed = MessageBox::Pressed;
    switch (box.buttons) {
        case MessageBox::Buttons::ok:
            return "Ok";
        case MessageBox::Buttons::ok_cancel:
            return pressed == Pressed::yes ? "Ok" : "Cancel";
        case MessageBox::Buttons::custom:
            switch (pressed) {
                case Pressed::yes:
                    return box.labels[0];
                case Pressed::no:
                    // Without a no button, a no press reports the cancel label.
                    return box.has_no ? box.labels[1] : box.labels[2];
                default:
                    return box.labels[2];
            }
    }
    // Reached only when buttons holds none of the three enumerators.
    return "Cancel";
}

}  // namespace brivo::host
