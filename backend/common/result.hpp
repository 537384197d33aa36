#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace brivo {

// Wraps a failure value so that it converts into any Result with a matching error type.
template <class E>
struct Failure {
    E error;
};
template <class E>
Failure(E) -> Failure<E>;

// The back end reports errors as values; exceptions never cross the command interface.
// A deliberately small stand-in for std::expected, which C++20 lacks.
template <class T, class E>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    // From anything a value can be made of, as std::expected allows.
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Result> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 std::is_constructible_v<T, U &&>)
    Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    template <class F>
    Result(Failure<F> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    static Result ok(T value) { return Result(std::move(value)); }
    static Result fail(E error) { return Result(Failure<E>{std::move(error)}); }

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    E& error() & { return std::get<1>(state_); }
    const E& error() const& { return std::get<1>(state_); }
    E&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, E> state_;
};

}  // namespace brivo
