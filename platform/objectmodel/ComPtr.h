#pragma once
// Holds one reference to an object and releases it when it goes.

#include <utility>

#include "platform/objectmodel/Interfaces.h"

namespace automation {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr& other) : p_(other.p_) {
        if (p_ != nullptr) p_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    // Takes over a reference the caller already owns.
    static ComPtr Adopt(T* p) {
        ComPtr c;
        c.p_ = p;
        return c;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void Reset() {
        if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
    }
    // For an out parameter of type T**: drops the old reference first.
    T** Out() {
        Reset();
        return &p_;
    }
    // Asks the object for another interface.
    template <class U>
    HRESULT As(const Guid& iid, ComPtr<U>& out) const {
        if (p_ == nullptr) return E_POINTER;
        void* raw = nullptr;
        const HRESULT hr = p_->QueryInterface(iid, &raw);
        out = ComPtr<U>::Adopt(static_cast<U*>(raw));
        return hr;
    }

private:
    T* p_ = nullptr;
};

}  // namespace automation
