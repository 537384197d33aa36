#pragma once

// The one owner for C handles that are freed by hand: file descriptors, DIR*, GBytes*,
// g_free'd text, ICU objects, Windows HANDLEs. GObjects have their own owner, which can
// also add a reference (host/gtk/glib_ptr.hpp).
//
// `Free` is a stateless function object called with the handle once it is no longer
// wanted. The "no handle" value is T{} unless `Free` names another with a static
// `invalid()` (-1 for a descriptor, INVALID_HANDLE_VALUE for some Windows handles).

#include <concepts>
#include <utility>

namespace brivo {

// A `Free` made from a plain function: UniqueHandle<DIR*, FreeWith<::closedir>>.
template <auto function>
struct FreeWith {
    template <class T>
    void operator()(T handle) const {
        function(handle);
    }
};

template <class T, class Free>
class UniqueHandle {
public:
    static T invalid() {
        if constexpr (requires { { Free::invalid() } -> std::convertible_to<T>; }) {
            return Free::invalid();
        } else {
            return T{};
        }
    }

    UniqueHandle() = default;
    // Takes over `handle`; the caller must not free it.
    explicit UniqueHandle(T handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const { return handle_; }
    bool valid() const { return handle_ != invalid(); }
    explicit operator bool() const { return valid(); }

    // Gives the handle back to the caller, who frees it from now on (to see a failing
    // close, for example).
    [[nodiscard]] T release() { return std::exchange(handle_, invalid()); }
    void reset(T handle = invalid()) {
        T old = std::exchange(handle_, handle);
        if (old != invalid()) Free{}(old);
    }

private:
    T handle_ = invalid();
};

}  // namespace brivo
