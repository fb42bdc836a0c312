// An owning pointer to a component interface: releases its reference when it
// goes, so the stand-in's own code cannot leak or double-release one. The
// product's code keeps the raw pointers and explicit releases its design
// names; this is for the platform's side.
#pragma once

#include <utility>

#include "platform/com/unknwn.h"

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes over a reference the caller already holds.
    static ComPtr Adopt(T* raw) {
        ComPtr p;
        p.m_p = raw;
        return p;
    }
    // Takes a reference of its own.
    static ComPtr Share(T* raw) {
        if (raw) raw->AddRef();
        return Adopt(raw);
    }
    ComPtr(const ComPtr& other) : m_p(other.m_p) {
        if (m_p) m_p->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    // For out-parameters: releases what is held, then gives the slot.
    T** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    // The object's interface U, or null.
    template <typename U>
    ComPtr<U> As() const {
        ComPtr<U> other;
        if (m_p) m_p->QueryInterface(U::kIID, other.PutVoid());
        return other;
    }

private:
    T* m_p = nullptr;
};
