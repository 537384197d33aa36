#pragma once

// A command is data: its name, where it runs, and a function from its decoded arguments
// (taken in the order the table lists their keys) to a value or a failure value.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "commands/decode.hpp"
#include "commands/host_context.hpp"
#include "common/answer.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace brivo::commands {

// Where a command runs: on the calling thread; on a thread of its own, since it waits for
// the author (a picker); or on the media queue, since it waits for a media file to be read.
enum class Kind { sync, picker, media };

// A command's success value: a JSON value, or one already written as compact JSON text. A
// large playlist is answered as text: its tree would take several times the text's size.
class CommandValue {
public:
    CommandValue(Json value) : value_(std::move(value)) {}
    static CommandValue written(std::string json_text) {
        CommandValue value{Json()};
        value.text_ = std::move(json_text);
        value.written_ = true;
        return value;
    }

    Answer answer() && { return written_ ? Answer{true, std::move(text_)} : Answer::success(value_); }

private:
    Json value_;
    std::string text_;
    bool written_ = false;
};

// Success value, or failure value (a JSON string, or a list of strings for a refused save).
using CommandResult = Result<CommandValue, Json>;

// What a call carries: a JSON value (normally an object of arguments), or raw bytes,
// which no argument can be decoded from.
struct Payload {
    Json args;
    bool is_bytes = false;

    static Payload json(Json args) { return Payload{std::move(args), false}; }
    static Payload bytes() { return Payload{Json(), true}; }
};

template <class T>
struct Arg {
    std::string_view key;
};

template <class T>
constexpr Arg<T> arg(std::string_view key) {
    return Arg<T>{key};
}

// An argument that callers may leave out: missing or null, it decodes to nothing, so that
// callers written before it existed go on as they did.
template <class T>
constexpr Arg<std::optional<T>> optional_arg(std::string_view key) {
    return Arg<std::optional<T>>{key};
}

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

struct Command {
    std::string_view name;
    Kind kind;
    // Decodes the arguments in order, stopping at the first failure, then runs.
    std::function<CommandResult(HostContext&, const Payload&)> run;
};

// "invalid args `<key>` for command `<name>`: <reason>"
std::string decode_failure_text(std::string_view name, std::string_view key, std::string_view reason);

// The argument `key` of command `name`, decoded from the payload, or its failure text.
template <class T>
Result<T, std::string> decode_member(std::string_view name, std::string_view key, const Payload& payload) {
    if (payload.is_bytes) {
        return Failure{decode_failure_text(
            name, key,
            "command " + std::string(name) + " expected a value for key " + std::string(key) +
                " but the IPC call used a bytes payload")};
    }
    const Json& args = payload.args;
    auto member = args.is_object() ? args.find(key) : args.end();
    if constexpr (is_optional_v<T>) {
        if (member == args.end() || member->is_null()) return T();
        auto decoded = decode_arg<typename T::value_type>(*member);
        if (!decoded) return Failure{decode_failure_text(name, key, decoded.error())};
        return T(std::move(decoded.value()));
    }
    if (member == args.end()) {
        return Failure{decode_failure_text(
            name, key, "command " + std::string(name) + " missing required key " + std::string(key))};
    }
    Result<T, std::string> decoded = decode_arg<T>(*member);
    if (!decoded) return Failure{decode_failure_text(name, key, decoded.error())};
    return decoded;
}

// Builds a table entry; `fn` takes the host context and then one value per argument.
template <class Fn, class... T>
Command command(std::string_view name, Kind kind, Fn fn, Arg<T>... args) {
    auto run = [name, fn = std::move(fn), ... args = args](HostContext& context,
                                                           const Payload& payload) -> CommandResult {
        std::tuple<std::optional<T>...> values;
        std::optional<std::string> failure;
        auto decode_into = [&](auto& slot, auto argument) {
            using Value = typename std::remove_reference_t<decltype(slot)>::value_type;
            auto decoded = decode_member<Value>(name, argument.key, payload);
            if (!decoded) {
                failure = std::move(decoded.error());
                return false;
            }
            slot = std::move(decoded.value());
            return true;
        };
        // The fold runs left to right and stops at the first failure, so later arguments
        // are never looked at.
        bool decoded = std::apply([&](auto&... slots) { return (decode_into(slots, args) && ...); }, values);
        if (!decoded) return Failure{Json(std::move(*failure))};
        return std::apply([&](auto&... slots) { return fn(context, std::move(*slots)...); }, values);
    };
    return Command{name, kind, std::move(run)};
}

}  // namespace brivo::commands
