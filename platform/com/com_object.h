// A reference-counted component object implementing the interfaces listed:
// derive from ComObject<I1, I2, ...> and implement the interfaces' own
// operations. QueryInterface answers IUnknown and each listed interface (by
// its kIID); an object that also answers base interfaces of the listed ones
// (IDispatch behind a dual interface, say) overrides QueryInterfaceMore.
// Objects are created with new and end when the last reference is released.
#pragma once

#include <atomic>
#include <type_traits>

#include "platform/com/unknwn.h"

template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IUnknown::kIID) *ppv = static_cast<IUnknown*>(static_cast<First*>(this));
        else if (!Find<First, Rest...>(riid, ppv)) *ppv = QueryInterfaceMore(riid);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return ++m_cRef; }

    ULONG Release() override {
        ULONG count = --m_cRef;
        if (count == 0) delete this;
        return count;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // Further interfaces answered by this object, or null. No reference taken.
    virtual void* QueryInterfaceMore(REFIID) { return nullptr; }

private:
    template <typename I, typename... More>
    bool Find(REFIID riid, void** ppv) {
        if (riid == I::kIID) {
            *ppv = static_cast<I*>(this);
            return true;
        }
        if constexpr (sizeof...(More) > 0) return Find<More...>(riid, ppv);
        return false;
    }

    std::atomic<ULONG> m_cRef{1};
};
