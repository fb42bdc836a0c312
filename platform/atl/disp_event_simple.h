// The simple dispatch-event sink (ATL's IDispEventSimpleImpl): an IDispatch
// that a component's connection point calls with Invoke, and that turns
// each call into a member function call through the sink map of the derived
// class. The map lists, per event, the dispatch ID, the argument types and
// the handler; events not in the map are answered S_OK and ignored.
//
//     class CEvents : public CDispEventSimple<1, CEvents, &DIID_Events> {
//     public:
//         void OnEvent(ULONG ulValue);
//         static const SinkMap<CEvents>& GetSinkMap() {
//             static const FUNC_INFO info{VT_EMPTY, {VT_UI4}};
//             static const SinkMap<CEvents> map{SinkEntry<CEvents>(1, &DIID_Events, 1, &CEvents::OnEvent, &info)};
//             return map;
//         }
//     };
//
// DispEventAdvise / DispEventUnadvise connect the sink to a source object
// and keep the cookie, 0xFEFEFEFE while not advised. AddRef and Release
// count nothing here (the sink usually lives inside another object); a sink
// with a life of its own overrides both.
#pragma once

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/ocidl.h"
#include "platform/com/oleauto.h"

// The signature of an event: its result type and argument types in order.
struct FUNC_INFO {
    VARTYPE vtReturn;
    std::vector<VARTYPE> argTypes;
};

namespace atl_detail {

// The C++ value of an argument already converted to its declared type.
template <typename T>
T ArgumentValue(const VARIANT& value);
template <>
inline ULONG ArgumentValue<ULONG>(const VARIANT& value) { return value.ulVal; }
template <>
inline LONG ArgumentValue<LONG>(const VARIANT& value) { return value.lVal; }
template <>
inline BSTR ArgumentValue<BSTR>(const VARIANT& value) { return value.bstrVal; }
template <>
inline bool ArgumentValue<bool>(const VARIANT& value) { return value.boolVal != VARIANT_FALSE; }

}  // namespace atl_detail

template <typename T>
struct SinkEntry {
    template <typename... Args>
    SinkEntry(UINT nControlID, const IID* piid, DISPID dispid, void (T::*handler)(Args...), const FUNC_INFO* pInfo)
        : nControlID(nControlID), piid(piid), dispid(dispid), pInfo(pInfo) {
        call = [handler](T& sink, const std::vector<VARIANT>& args) {
            CallWith(sink, handler, args, std::index_sequence_for<Args...>{});
        };
    }

    UINT nControlID;
    const IID* piid;
    DISPID dispid;
    const FUNC_INFO* pInfo;
    // The arguments in declaration order, converted to the declared types.
    std::function<void(T&, const std::vector<VARIANT>&)> call;

private:
    template <typename... Args, size_t... I>
    static void CallWith(T& sink, void (T::*handler)(Args...), const std::vector<VARIANT>& args,
                         std::index_sequence<I...>) {
        (sink.*handler)(atl_detail::ArgumentValue<std::decay_t<Args>>(args[I])...);
    }
};

template <typename T>
using SinkMap = std::vector<SinkEntry<T>>;

constexpr DWORD kNotAdvisedCookie = 0xFEFEFEFE;

template <UINT nID, typename T, const IID* pdiid>
class CDispEventSimple : public IDispatch {
public:
    // The advise cookie, kNotAdvisedCookie while not advised.
    DWORD m_dwEventCookie = kNotAdvisedCookie;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != *pdiid) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (pctinfo == nullptr) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo != nullptr) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    HRESULT Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO*,
                   UINT* puArgErr) override {
        for (const SinkEntry<T>& entry : T::GetSinkMap()) {
            if (entry.nControlID != nID || *entry.piid != *pdiid || entry.dispid != dispIdMember) continue;
            std::vector<VARIANT> args;
            if (HRESULT hr = Convert(*entry.pInfo, pDispParams, &args, puArgErr); FAILED(hr)) return hr;
            entry.call(*static_cast<T*>(this), args);
            for (VARIANT& arg : args) VariantClear(&arg);
            if (pVarResult != nullptr) VariantInit(pVarResult);
            return S_OK;
        }
        return S_OK;
    }

    // Connects this sink to the source's connection point for *pdiid.
    HRESULT DispEventAdvise(IUnknown* pUnk) {
        ComPtr<IConnectionPoint> point;
        if (HRESULT hr = FindPoint(pUnk, &point); FAILED(hr)) return hr;
        DWORD cookie = 0;
        const HRESULT hr = point->Advise(static_cast<IDispatch*>(this), &cookie);
        if (SUCCEEDED(hr)) m_dwEventCookie = cookie;
        return hr;
    }

    // Disconnects it again; the cookie goes back to kNotAdvisedCookie.
    HRESULT DispEventUnadvise(IUnknown* pUnk) {
        if (m_dwEventCookie == kNotAdvisedCookie) return CONNECT_E_NOCONNECTION;
        ComPtr<IConnectionPoint> point;
        if (HRESULT hr = FindPoint(pUnk, &point); FAILED(hr)) return hr;
        const HRESULT hr = point->Unadvise(m_dwEventCookie);
        m_dwEventCookie = kNotAdvisedCookie;
        return hr;
    }

protected:
    ~CDispEventSimple() = default;

private:
    static HRESULT FindPoint(IUnknown* pUnk, ComPtr<IConnectionPoint>* point) {
        if (pUnk == nullptr) return E_POINTER;
        ComPtr<IConnectionPointContainer> container;
        HRESULT hr = pUnk->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
        if (FAILED(hr) || !container) return FAILED(hr) ? hr : E_NOINTERFACE;
        hr = container->FindConnectionPoint(*pdiid, point->Put());
        if (SUCCEEDED(hr) && !*point) return E_UNEXPECTED;
        return hr;
    }

    // DISPPARAMS hold the arguments last first; the handler takes them first
    // first, each converted to its declared type.
    static HRESULT Convert(const FUNC_INFO& info, const DISPPARAMS* params, std::vector<VARIANT>* args,
                           UINT* puArgErr) {
        const UINT count = params != nullptr ? params->cArgs : 0;
        if (count != info.argTypes.size()) return DISP_E_BADPARAMCOUNT;
        if (count > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
        args->resize(count);
        for (UINT i = 0; i < count; ++i) {
            VARIANT& arg = (*args)[i];
            VariantInit(&arg);
            const HRESULT hr = VariantChangeType(&arg, &params->rgvarg[count - 1 - i], 0, info.argTypes[i]);
            if (FAILED(hr)) {
                if (puArgErr != nullptr) *puArgErr = count - 1 - i;
                for (VARIANT& each : *args) VariantClear(&each);
                return hr;
            }
        }
        return S_OK;
    }
};
