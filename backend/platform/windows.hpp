#pragma once

// Windows-only helpers shared by the *_windows.cpp files of the back end and their tests.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/unique_handle.hpp"

namespace brivo::platform {

// UTF-8 to UTF-16; each ill-formed sequence becomes one U+FFFD.
std::wstring to_utf16(std::string_view utf8);

// UTF-16 (as the system hands it over, possibly with unpaired surrogates) to UTF-8;
// each unpaired surrogate becomes U+FFFD, and sets `*lossy` when one is given.
std::string to_utf8(std::wstring_view utf16, bool* lossy = nullptr);

// A path as the Shell's parser (SHCreateItemFromParsingName) takes it: '/' becomes '\',
// repeated separators collapse and "." components go; ".." stays, and a leading prefix
// (drive, share, \\?\) keeps its form.
std::string shell_path(std::string_view path);

// The system's message for an error code (a Win32 error or an HRESULT), with trailing
// white space removed; nothing when the system has no text for it.
std::optional<std::string> system_message(std::uint32_t code);

// The media-file test of a listing entry, from what the listing reports alone: not a
// directory, and not a reparse point whose tag is a name surrogate (a symbolic link or a
// junction). Other reparse points, such as cloud placeholders, are media files.
bool is_media_entry(const WIN32_FIND_DATAW& entry);

// Owns a kernel handle as CreateFileW hands it over (INVALID_HANDLE_VALUE for none).
struct CloseKernelHandle {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using KernelHandle = UniqueHandle<HANDLE, CloseKernelHandle>;

// Closes now, so that a failing close can be reported: the error code, or 0.
inline DWORD close_now(KernelHandle& handle) {
    const HANDLE raw = handle.release();
    return raw == INVALID_HANDLE_VALUE || ::CloseHandle(raw) ? 0 : ::GetLastError();
}

// Opens what `path` names, following links, without asking for any access: enough to
// read its attributes even while others hold the file open. Invalid when it cannot.
KernelHandle open_for_attributes(const std::string& path);

// Owns a search handle of FindFirstFileExW.
struct CloseFind {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    void operator()(HANDLE handle) const { ::FindClose(handle); }
};
using FindHandle = UniqueHandle<HANDLE, CloseFind>;

// Owns a library LoadLibraryExW loaded; FreeLibrary when it goes.
using LibraryHandle = UniqueHandle<HMODULE, FreeWith<::FreeLibrary>>;

// Owns a GDI object such as a bitmap; DeleteObject when it goes.
using GdiObject = UniqueHandle<HGDIOBJ, FreeWith<::DeleteObject>>;

// Text the system allocated for the caller, each kind with the function that frees it:
// FormatMessageW's buffer, a CoTaskMemAlloc'd path (SHGetKnownFolderPath) and a BSTR.
using LocalText = UniqueHandle<wchar_t*, FreeWith<::LocalFree>>;
using CoTaskText = UniqueHandle<wchar_t*, FreeWith<::CoTaskMemFree>>;
using BstrText = UniqueHandle<BSTR, FreeWith<::SysFreeString>>;

// COM on the calling thread, apartment-threaded as the Shell's handlers expect. A thread
// that has COM already, in either mode, keeps what it has.
class ComApartment {
public:
    // Until the owner goes: for a thread of our own that ends after its call.
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        // Every successful call, S_FALSE included, is matched by one CoUninitialize.
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // For the rest of the calling thread's life, and set up once however often it is called:
    // a worker that serves many calls keeps the handlers' libraries loaded between them,
    // where the last apartment to go would unload them.
    static void enter_for_thread_life() {
        thread_local const bool entered = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        (void)entered;
    }

private:
    HRESULT result_;
};

// Owns one reference to a COM object: adopts what a creating call hands back through
// put(), or a new object's first reference through adopt(), and releases it once.
template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes a reference of its own to an object borrowed from a caller.
    explicit ComRef(T* borrowed) : object_(borrowed) {
        if (object_) object_->AddRef();
    }
    static ComRef adopt(T* created) {
        ComRef owner;
        owner.object_ = created;
        return owner;
    }
    ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For a call that returns a new reference through a T** argument.
    T** put() {
        reset();
        return &object_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (object_) std::exchange(object_, nullptr)->Release();
    }

private:
    T* object_ = nullptr;
};

}  // namespace brivo::platform
