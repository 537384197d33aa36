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

    // Takes over the reference `raw` already holds, as a new object's first one.
    static ComPtr adopt(T* raw) {
        ComPtr owner;
        owner.raw_ = raw;
        return owner;
    }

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

// The IUnknown part of an object implementing `I`: it answers QueryInterface for
// IUnknown and for what `answers` accepts, and counts its references atomically, as the
// runtime may release an object on a thread of its own. It starts with one reference, for
// ComPtr::adopt.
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

    static ComPtr<I> make(const GUID& iid, Function f) { return ComPtr<I>::adopt(new Handler(iid, std::move(f))); }

    HRESULT STDMETHODCALLTYPE Invoke(A... args) override { return f_ ? f_(args...) : S_OK; }

private:
    Handler(const GUID& iid, Function f) : iid_(iid), f_(std::move(f)) {}
    bool answers(REFIID riid) const override { return IsEqualGUID(riid, iid_); }

    GUID iid_;
    Function f_;
};

}  // namespace brivo::host::win32
