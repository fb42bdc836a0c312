// Media events: a type, a status, a value and attributes.
#include <new>

#include "platform/mf/attribute_store.h"

namespace {

// Type, extended type and status are fixed at construction; the value is set once by
// MFCreateMediaEvent, and the attributes come from AttributesObject.
class MediaEvent final : public platform::mf::AttributesObject<IMFMediaEvent> {
public:
    MediaEvent(MediaEventType type, const GUID& extended, HRESULT status)
        : m_type(type), m_extended(extended), m_status(status) {
        PropVariantInit(&m_value);
    }

    // A null value leaves m_value as PropVariantInit left it, VT_EMPTY; otherwise it is copied, so
    // the caller keeps its own.
    HRESULT SetValue(const PROPVARIANT* value) { return value ? PropVariantCopy(&m_value, value) : S_OK; }

    HRESULT GetType(MediaEventType* pmet) override {
        if (!pmet) return E_POINTER;
        *pmet = m_type;
        return S_OK;
    }
    HRESULT GetExtendedType(GUID* pguidExtendedType) override {
        if (!pguidExtendedType) return E_POINTER;
        *pguidExtendedType = m_extended;
        return S_OK;
    }
    HRESULT GetStatus(HRESULT* phrStatus) override {
        if (!phrStatus) return E_POINTER;
        *phrStatus = m_status;
        return S_OK;
    }
    HRESULT GetValue(PROPVARIANT* pvValue) override {
        if (!pvValue) return E_POINTER;
        // Each call hands out a fresh copy that the caller must clear.
        return PropVariantCopy(pvValue, &m_value);
    }

private:
    // The destructor is private, so the event is ended by Release, as MFCreateMediaEvent does on
    // failure.
    ~MediaEvent() override { PropVariantClear(&m_value); }

    const MediaEventType m_type;
    const GUID m_extended;
    const HRESULT m_status;
    PROPVARIANT m_value;
};

}  // namespace

HRESULT MFCreateMediaEvent(MediaEventType met, REFGUID guidExtendedType, HRESULT hrStatus, const PROPVARIANT* pvValue,
                           IMFMediaEvent** ppEvent) {
    if (!ppEvent) return E_POINTER;
    *ppEvent = nullptr;
    // Allocation is nothrow, so running out of memory comes back as E_OUTOFMEMORY rather than as
    // an exception.
    auto* event = new (std::nothrow) MediaEvent(met, guidExtendedType, hrStatus);
    if (!event) return E_OUTOFMEMORY;
    const HRESULT hr = event->SetValue(pvValue);
    if (FAILED(hr)) {
        event->Release();
        return hr;
    }
    *ppEvent = event;
    return S_OK;
}
