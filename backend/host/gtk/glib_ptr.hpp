#pragma once

// Owners for GLib/GObject handles. Each constructor says whether it takes over the
// caller's reference (adopt) or adds one of its own (ref); nothing else in the host calls
// g_object_ref/unref by hand. Handles that are only ever adopted use UniqueHandle.

#include <glib-object.h>

#include <utility>

#include "common/unique_handle.hpp"

namespace brivo::host::gtk {

template <class T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    // Takes over a reference the caller already holds (a *_new() result). A floating
    // reference is sunk, so widgets and plain objects are owned alike.
    static GObjectPtr adopt(T* object) {
        if (object && g_object_is_floating(object)) g_object_ref_sink(object);
        return GObjectPtr(object);
    }
    // Adds a reference of its own; the caller keeps whatever it had.
    static GObjectPtr ref(T* object) {
        if (object) g_object_ref(object);
        return GObjectPtr(object);
    }

    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    ~GObjectPtr() { reset(); }

    void reset() {
        if (object_) g_object_unref(std::exchange(object_, nullptr));
    }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    explicit GObjectPtr(T* object) : object_(object) {}
    T* object_ = nullptr;
};

// A signal connection that is undone when its owner goes, so a handler never runs with
// a `user_data` that has been freed. The instance must outlive the connection, which
// holds a reference to it.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data)
        : instance_(G_OBJECT(g_object_ref(instance))), id_(g_signal_connect(instance, signal, handler, data)) {}
    SignalConnection(SignalConnection&& other) noexcept
        : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            disconnect();
            instance_ = std::exchange(other.instance_, nullptr);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection() { disconnect(); }

    void disconnect() {
        if (!instance_) return;
        if (id_ && g_signal_handler_is_connected(instance_, id_)) g_signal_handler_disconnect(instance_, id_);
        g_object_unref(std::exchange(instance_, nullptr));
        id_ = 0;
    }

private:
    GObject* instance_ = nullptr;
    gulong id_ = 0;
};

// Plain GLib values freed by hand.
using GCharPtr = UniqueHandle<gchar*, FreeWith<g_free>>;
using GBytesPtr = UniqueHandle<GBytes*, FreeWith<g_bytes_unref>>;

}  // namespace brivo::host::gtk
