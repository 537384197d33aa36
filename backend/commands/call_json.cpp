#include "commands/call_json.hpp"

#include <string>
#include <vector>

namespace brivo::commands {

namespace {

// Builds the tree from the parser's events, appending each member to its object without
// looking for an earlier one of the same key. Members are stored in a vector, so doing
// this leaves every lookup and iteration working as they do on any object.
class KeepEveryMember {
public:
    explicit KeepEveryMember(Json& root) : root_(root) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return put(value); }
    bool string(std::string& value) { return put(std::move(value)); }
    bool binary(Json::binary_t&) { return false; }  // JSON text holds none

    bool start_object(std::size_t) {
        open_.push_back(place(Json::object()));
        return true;
    }
    bool key(std::string& key) {
        auto& members = static_cast<Json::object_t::Container&>(open_.back()->get_ref<Json::object_t&>());
        members.emplace_back(std::move(key), nullptr);
        member_ = &members.back().second;
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back(place(Json::array()));
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    template <class Value>
    bool put(Value&& value) {
        place(Json(std::forward<Value>(value)));
        return true;
    }

    // Stores a value where the text puts it and returns where it now lives. Pointers into an
    // enclosing container stay valid while it is open: only the innermost one grows.
    Json* place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            auto& elements = container.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *member_ = std::move(value);
        return member_;
    }

    Json& root_;
    std::vector<Json*> open_;
    Json* member_ = nullptr;
};

}  // namespace

std::optional<Json> parse_call_json(std::string_view text) {
    Json root;
    KeepEveryMember builder(root);
    if (!Json::sax_parse(text, &builder)) return std::nullopt;
    return root;
}

}  // namespace brivo::commands
