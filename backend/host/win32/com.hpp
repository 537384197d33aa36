#pragma once

// Small COM helpers for the Windows host: an owning pointer and handler objects made from
// lambdas, so each WebView2 callback is one function where it is used.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace brivo::host::win32 {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adds a reference of its own.
    explicit ComPtr(T* raw) : raw_(raw) {
        if (raw_) raw_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.raw_) {}
    ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (T* raw = std::exchange(raw_, nullptr)) raw->Release();
    }
    T* get() const { return raw_; }
    T* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    // For functions that hand out a reference through T**.
    T** put() {
        reset();
        return &raw_;
    }

private:
    T* raw_ = nullptr;
};

// A COM object implementing the single-method interface `I`, whose method is
// `HRESULT Invoke(A...)`, by calling a function. It answers QueryInterface for IUnknown
// and for `iid`; the count is atomic, as the runtime may release a handler on a thread of
// its own.
template <class I, class Signature>
class Handler;

template <class I, class... A>
class Handler<I, HRESULT(A...)> final : public I {
public:
    using Function = std::function<HRESULT(A...)>;

    // One reference, owned by the pointer.
    static ComPtr<I> make(const GUID& iid, Function f) {
        ComPtr<I> owner;
        *owner.put() = new Handler(iid, std::move(f));
        return owner;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, iid_)) {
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
    HRESULT STDMETHODCALLTYPE Invoke(A... args) override { return f_ ? f_(args...) : S_OK; }

private:
    Handler(const GUID& iid, Function f) : iid_(iid), f_(std::move(f)) {}

    GUID iid_;
    Function f_;
    std::atomic<ULONG> count_{1};
};

}  // namespace brivo::host::win32
