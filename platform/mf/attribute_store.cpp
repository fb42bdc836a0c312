/*
 * Implements the locked map behind the attribute objects and the typed getters that read it. Each
 * getter copies the stored variant out under the lock and then checks which alternative it holds.
 * A missing key gives MF_E_ATTRIBUTENOTFOUND, and a key that holds another type gives
 * MF_E_INVALIDTYPE. The lengths that the string copy-out helpers report leave out the terminating
 * NUL.
 */
#include "platform/mf/attribute_store.h"

#include "platform/com/com_memory.h"
#include "platform/types/wstr.h"

namespace platform::mf {
namespace {

template <typename T>
HRESULT GetAs(const AttributeStore& store, REFGUID key, T* value) {
    if (!value) return E_POINTER;
    AttributeStore::Value found;
    if (!store.Get(key, &found)) return MF_E_ATTRIBUTENOTFOUND;
    // There is no conversion between alternatives: a UINT32 stored under the key makes GetUINT64
    // fail with MF_E_INVALIDTYPE.
    const T* typed = std::get_if<T>(&found);
    if (!typed) return MF_E_INVALIDTYPE;
    *value = *typed;
    return S_OK;
}

}  // namespace

void AttributeStore::Set(const GUID& key, Value value) {
    std::lock_guard lock(m_mutex);
    // Replaces any earlier value under the key, whatever its type.
    m_values[key] = std::move(value);
}

bool AttributeStore::Get(const GUID& key, Value* value) const {
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(key);
    if (found == m_values.end()) return false;
    *value = found->second;
    return true;
}

bool AttributeStore::Erase(const GUID& key) {
    std::lock_guard lock(m_mutex);
    return m_values.erase(key) != 0;
}

UINT32 AttributeStore::Count() const {
    std::lock_guard lock(m_mutex);
    return static_cast<UINT32>(m_values.size());
}

HRESULT GetUINT32From(const AttributeStore& store, REFGUID key, UINT32* value) { return GetAs(store, key, value); }
HRESULT GetUINT64From(const AttributeStore& store, REFGUID key, UINT64* value) { return GetAs(store, key, value); }
HRESULT GetGUIDFrom(const AttributeStore& store, REFGUID key, GUID* value) { return GetAs(store, key, value); }
HRESULT GetStringFrom(const AttributeStore& store, REFGUID key, std::u16string* value) {
    return GetAs(store, key, value);
}

HRESULT GetUnknownFrom(const AttributeStore& store, REFGUID key, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IUnknown> object;
    const HRESULT hr = GetAs(store, key, &object);
    if (FAILED(hr)) return hr;
    // A stored null pointer answers E_NOINTERFACE.
    return object ? object->QueryInterface(riid, ppv) : E_NOINTERFACE;
}

HRESULT CopyStringOut(const std::u16string& text, LPWSTR buffer, UINT32 capacity, UINT32* length) {
    if (!buffer) return E_POINTER;
    // The capacity must include the NUL: "abc" needs 4, while *length reports 3.
    if (text.size() + 1 > capacity) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    wstr_copy(buffer, capacity, text);
    if (length) *length = static_cast<UINT32>(text.size());
    return S_OK;
}

HRESULT AllocateStringOut(const std::u16string& text, LPWSTR* copy, UINT32* length) {
    if (!copy || !length) return E_POINTER;
    *copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!*copy) return E_OUTOFMEMORY;
    wstr_copy(*copy, text.size() + 1, text);
    *length = static_cast<UINT32>(text.size());
    return S_OK;
}

}  // namespace platform::mf
