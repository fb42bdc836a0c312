/*
 * Answers reads of a device's FriendlyName and DevicePath as newly allocated BSTRs copied from the
 * stored device, and refuses every write.
 */
#include "platform/dshow/device_property_bag.h"

namespace platform::dshow {

HRESULT DevicePropertyBag::Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*) {
    if (pszPropName == nullptr || pVar == nullptr) return E_POINTER;
    // A VARIANT that is empty or already holds a BSTR is accepted; any other preset type is a
    // mismatch.
    if (pVar->vt != VT_EMPTY && pVar->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    const wstring16_view name(pszPropName);
    const wstring16* value = nullptr;
    if (name == u"FriendlyName") value = &m_device.friendly_name;
    else if (name == u"DevicePath") value = &m_device.path;
    else return E_INVALIDARG;
    BSTR text = SysAllocStringLen(value->data(), static_cast<UINT>(value->size()));
    if (text == nullptr) return E_OUTOFMEMORY;
    // The old contents are cleared only once the allocation has succeeded, so on E_OUTOFMEMORY the
    // caller's VARIANT is left untouched.
    VariantClear(pVar);
    pVar->vt = VT_BSTR;
    pVar->bstrVal = text;
    return S_OK;
}

HRESULT DevicePropertyBag::Write(LPCOLESTR, VARIANT*) { return E_FAIL; }

}  // namespace platform::dshow
