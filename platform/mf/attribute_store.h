// The media pipeline's attribute stores: AttributesObject<I> is a component
// object answering I (an interface derived from IMFAttributes) with all of
// IMFAttributes implemented over a thread-safe map. Platform-internal.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/mf/mfapi.h"
#include "platform/types/guid.h"

namespace platform::mf {

// One mutex guards the map, and every operation holds it for the whole call. That is why Get
// returns a copy of the value and never a reference into the map.
class AttributeStore {
public:
    using Value = std::variant<UINT32, UINT64, GUID, std::u16string, ComPtr<IUnknown>>;

    void Set(const GUID& key, Value value);
    // False when missing.
    bool Get(const GUID& key, Value* value) const;
    // True only when the key was present.
    bool Erase(const GUID& key);
    UINT32 Count() const;

private:
    // Declared mutable so that the const Get and Count can lock it.
    mutable std::mutex m_mutex;
    // A GUID has no built-in ordering, so GuidLess orders the keys.
    std::map<GUID, Value, GuidLess> m_values;
};

// Answers the getters of IMFAttributes from a store.
HRESULT GetUINT32From(const AttributeStore& store, REFGUID key, UINT32* value);
HRESULT GetUINT64From(const AttributeStore& store, REFGUID key, UINT64* value);
HRESULT GetGUIDFrom(const AttributeStore& store, REFGUID key, GUID* value);
HRESULT GetStringFrom(const AttributeStore& store, REFGUID key, std::u16string* value);
HRESULT GetUnknownFrom(const AttributeStore& store, REFGUID key, REFIID riid, void** ppv);

template <typename I, typename... More>
class AttributesObject : public ComObject<I, More...> {
public:
    HRESULT GetUINT32(REFGUID guidKey, UINT32* punValue) override { return GetUINT32From(m_attributes, guidKey, punValue); }
    HRESULT GetUINT64(REFGUID guidKey, UINT64* punValue) override { return GetUINT64From(m_attributes, guidKey, punValue); }
    HRESULT GetGUID(REFGUID guidKey, GUID* pguidValue) override { return GetGUIDFrom(m_attributes, guidKey, pguidValue); }
    // The length leaves out the NUL. *pcchLength is left untouched when the key is missing or
    // holds another type.
    HRESULT GetStringLength(REFGUID guidKey, UINT32* pcchLength) override {
        if (!pcchLength) return E_POINTER;
        std::u16string text;
        const HRESULT hr = GetStringFrom(m_attributes, guidKey, &text);
        if (SUCCEEDED(hr)) *pcchLength = static_cast<UINT32>(text.size());
        return hr;
    }
    HRESULT GetString(REFGUID guidKey, LPWSTR pwszValue, UINT32 cchBufSize, UINT32* pcchLength) override;
    HRESULT GetAllocatedString(REFGUID guidKey, LPWSTR* ppwszValue, UINT32* pcchLength) override;
    HRESULT GetUnknown(REFGUID guidKey, REFIID riid, void** ppv) override {
        return GetUnknownFrom(m_attributes, guidKey, riid, ppv);
    }
    // Each setter stores its own alternative of the variant, which replaces a value of any other
    // type under the same key.
    HRESULT SetUINT32(REFGUID guidKey, UINT32 unValue) override { return Set(guidKey, unValue); }
    HRESULT SetUINT64(REFGUID guidKey, UINT64 unValue) override { return Set(guidKey, unValue); }
    HRESULT SetGUID(REFGUID guidKey, REFGUID guidValue) override { return Set(guidKey, GUID(guidValue)); }
    // A null string is rejected rather than being stored as an empty one.
    HRESULT SetString(REFGUID guidKey, LPCWSTR wszValue) override {
        if (!wszValue) return E_POINTER;
        return Set(guidKey, std::u16string(wszValue));
    }
    HRESULT SetUnknown(REFGUID guidKey, IUnknown* pUnknown) override {
        // A null pUnknown is stored too; a later GetUnknown on that key then answers
        // E_NOINTERFACE.
        return Set(guidKey, ComPtr<IUnknown>::Share(pUnknown));
    }
    // Returns S_OK whether or not the key existed.
    HRESULT DeleteItem(REFGUID guidKey) override {
        m_attributes.Erase(guidKey);
        return S_OK;
    }
    HRESULT GetCount(UINT32* pcItems) override {
        if (!pcItems) return E_POINTER;
        *pcItems = m_attributes.Count();
        return S_OK;
    }

protected:
    void* QueryInterfaceMore(REFIID riid) override {
        if (riid == IMFAttributes::kIID) return static_cast<IMFAttributes*>(static_cast<I*>(this));
        return nullptr;
    }
    // Lets derived objects read and write attributes directly, without the COM signatures.
    AttributeStore& attributes() { return m_attributes; }

private:
    // Storing cannot fail, so every setter returns S_OK.
    HRESULT Set(REFGUID key, AttributeStore::Value value) {
        m_attributes.Set(key, std::move(value));
        return S_OK;
    }

    AttributeStore m_attributes;
};

HRESULT CopyStringOut(const std::u16string& text, LPWSTR buffer, UINT32 capacity, UINT32* length);
HRESULT AllocateStringOut(const std::u16string& text, LPWSTR* copy, UINT32* length);

template <typename I, typename... More>
HRESULT AttributesObject<I, More...>::GetString(REFGUID guidKey, LPWSTR pwszValue, UINT32 cchBufSize,
                                                UINT32* pcchLength) {
    std::u16string text;
    const HRESULT hr = GetStringFrom(m_attributes, guidKey, &text);
    // The key must hold a string. A buffer that is too small gives
    // HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), and a null buffer gives E_POINTER.
    return FAILED(hr) ? hr : CopyStringOut(text, pwszValue, cchBufSize, pcchLength);
}

template <typename I, typename... More>
HRESULT AttributesObject<I, More...>::GetAllocatedString(REFGUID guidKey, LPWSTR* ppwszValue, UINT32* pcchLength) {
    std::u16string text;
    const HRESULT hr = GetStringFrom(m_attributes, guidKey, &text);
    // Both ppwszValue and pcchLength must be non-null, or the call fails with E_POINTER.
    return FAILED(hr) ? hr : AllocateStringOut(text, ppwszValue, pcchLength);
}

}  // namespace platform::mf
