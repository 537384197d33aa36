#pragma once

// Small COM helpers for the Windows host: objects' reference counting, and handler objects
// made from lambdas, so each WebView2 callback is one function where it is used.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "platform/windows.hpp"

namespace brivo::host::win32 {

// The IUnknown part of an object implementing `I`: it answers QueryInterface for
// IUnknown and for what `answers` accepts, and counts its references atomically, as the
// runtime may release an object on a thread of its own. It starts with one reference, for
// ComRef::adopt.
template <class I>
class ComObject : public I {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || answers(riid)) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --count_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    virtual bool answers(REFIID riid) const = 0;

private:
    std::atomic<ULONG> count_{1};
};

// A COM object implementing the single-method interface `I`, whose method is
// `HRESULT Invoke(A...)`, by calling a function; it answers for `iid`.
template <class I, class Signature>
class Handler;

template <class I, class... A>
class Handler<I, HRESULT(A...)> final : public ComObject<I> {
public:
    using Function = std::function<HRESULT(A...)>;

    static platform::ComRef<I> make(const GUID& iid, Function f) {
        return platform::ComRef<I>::adopt(new Handler(iid, std::move(f)));
    }

    HRESULT STDMETHODCALLTYPE Invoke(A... args) override { return f_ ? f_(args...) : S_OK; }

private:
    Handler(const GUID& iid, Function f) : iid_(iid), f_(std::move(f)) {}
    bool answers(REFIID riid) const override { return IsEqualGUID(riid, iid_); }

    GUID iid_;
    Function f_;
};

// Text the runtime allocated for us (an LPWSTR out-parameter), as UTF-8; freed here.
inline std::string take_text(LPWSTR raw) {
    platform::CoTaskText owned(raw);
    return owned.get() ? platform::to_utf8(owned.get()) : std::string();
}

}  // namespace brivo::host::win32
