// Connection points and the simple dispatch-event sink together: advise
// and unadvise by cookie, events converted to the handler's types, events
// and argument lists the sink map does not know.
#include <gmock/gmock.h>

#include <algorithm>

#include "platform/atl/atl_module.h"
#include "platform/atl/disp_event_simple.h"
#include "platform/com/connection_point.h"
#include "platform/types/wstr.h"

namespace {

// A fixed event interface ID shared by the sink's template argument, its map entries and the
// source's only connection point.
constexpr IID kEventsIid = {0x1A2B3C4D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

// Control ID 7 must match each entry's nControlID; Invoke skips entries with any other ID.
class Sink final : public CDispEventSimple<7, Sink, &kEventsIid> {
public:
    void OnValue(ULONG ulValue) { values.push_back(ulValue); }
    // A null BSTR is recorded as an empty string.
    void OnPair(LONG lFirst, BSTR bstrSecond) { pairs.emplace_back(lFirst, to_utf8(bstrSecond ? bstrSecond : u"")); }
    // The map is built once; dispid 1 takes one ULONG, and dispid 2 takes a LONG and a BSTR, in
    // that order.
    static const SinkMap<Sink>& GetSinkMap() {
        static const FUNC_INFO one{VT_EMPTY, {VT_UI4}};
        static const FUNC_INFO two{VT_EMPTY, {VT_I4, VT_BSTR}};
        static const SinkMap<Sink> map{SinkEntry<Sink>(7, &kEventsIid, 1, &Sink::OnValue, &one),
                                       SinkEntry<Sink>(7, &kEventsIid, 2, &Sink::OnPair, &two)};
        return map;
    }
    std::vector<ULONG> values;
    std::vector<std::pair<LONG, std::string>> pairs;
};

// A source with one connection point for kEventsIid.
class Source final : public ComObject<IConnectionPointContainer> {
public:
    // The point is created with this source as its container; the destructor disconnects it, so a
    // point that outlives the source no longer refers to it.
    Source() : point(ConnectionPoint::Create(kEventsIid, this)) {}
    ~Source() override { point->Disconnect(); }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        *ppCP = nullptr;
        if (riid != kEventsIid) return CONNECT_E_NOCONNECTION;
        *ppCP = ComPtr<IConnectionPoint>::Share(point.Get()).Detach();
        return S_OK;
    }
    // Raises event dispid with the arguments given first to last.
    void Raise(DISPID dispid, std::vector<VARIANT> args) {
        // DISPPARAMS hold the last argument first, and the sink's Convert reverses them back; for
        // example {-3, "two"} is sent as rgvarg[0] = "two", rgvarg[1] = -3.
        std::reverse(args.begin(), args.end());
        point->Raise([&](IUnknown* sink) {
            ComPtr<IDispatch> dispatch;
            sink->QueryInterface(IID_IDispatch, dispatch.PutVoid());
            DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
            // last keeps the result of the most recent Invoke; with no sink connected, nothing is
            // invoked and last keeps its old value.
            last = dispatch->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        });
    }
    ComPtr<ConnectionPoint> point;
    HRESULT last = S_OK;
};

// lVal is written whatever vt is; for VT_UI4 the same bits are read back as ulVal, and for
// VT_EMPTY the value is ignored.
VARIANT Number(VARTYPE vt, LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.lVal = value;
    return v;
}

TEST(DispEventSink, EventsReachTheHandlersWhileAdvised) {
    auto source = ComPtr<Source>::Adopt(new Source);
    // CDispEventSimple's AddRef and Release count nothing, so a sink on the stack works as long as
    // it is unadvised before it goes out of scope.
    Sink sink;
    EXPECT_EQ(sink.m_dwEventCookie, kNotAdvisedCookie);
    ASSERT_EQ(sink.DispEventAdvise(source.Get()), S_OK);
    EXPECT_NE(sink.m_dwEventCookie, kNotAdvisedCookie);
    EXPECT_EQ(source->point->SinkCount(), 1u);

    source->Raise(1, {Number(VT_UI4, 5)});
    // VariantChangeType turns the VT_I4 6 into the declared VT_UI4, and the handler receives 6u.
    source->Raise(1, {Number(VT_I4, 6)});  // converted to the declared type
    BSTR text = SysAllocString(u"two");
    VARIANT second;
    VariantInit(&second);
    second.vt = VT_BSTR;
    second.bstrVal = text;
    source->Raise(2, {Number(VT_I4, -3), second});
    // Dispid 9 has no map entry, so Invoke returns S_OK without converting or calling anything.
    source->Raise(9, {});  // not in the map: ignored
    EXPECT_EQ(source->last, S_OK);
    // The sink converted copies of the arguments and cleared them in Invoke, so the original
    // string can be freed here.
    SysFreeString(text);

    ASSERT_EQ(sink.DispEventUnadvise(source.Get()), S_OK);
    EXPECT_EQ(sink.m_dwEventCookie, kNotAdvisedCookie);
    // Once unadvised, the sink gets no call, and values stays {5, 6}.
    source->Raise(1, {Number(VT_UI4, 99)});
    EXPECT_THAT(sink.values, testing::ElementsAre(5u, 6u));
    EXPECT_THAT(sink.pairs, testing::ElementsAre(std::make_pair(-3, std::string("two"))));
    // The cookie was reset by the first unadvise, so a second one is refused before the connection
    // point is searched.
    EXPECT_EQ(sink.DispEventUnadvise(source.Get()), CONNECT_E_NOCONNECTION);
}

TEST(DispEventSink, WrongArgumentsAreRefusedWithoutACall) {
    auto source = ComPtr<Source>::Adopt(new Source);
    Sink sink;
    ASSERT_EQ(sink.DispEventAdvise(source.Get()), S_OK);
    const struct {
        std::vector<VARIANT> args;
        HRESULT hr;
    } cases[] = {
        {{}, DISP_E_BADPARAMCOUNT},
        {{Number(VT_UI4, 1), Number(VT_UI4, 2)}, DISP_E_BADPARAMCOUNT},
        {{Number(VT_I4, -1)}, DISP_E_OVERFLOW},  // no negative unsigned value
        {{Number(VT_EMPTY, 0)}, DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : cases) {
        source->Raise(1, c.args);
        EXPECT_EQ(source->last, c.hr);
    }
    // Each refused call returned before the handler ran.
    EXPECT_TRUE(sink.values.empty());
    sink.DispEventUnadvise(source.Get());
}

TEST(ConnectionPoint, CookiesNameConnectionsAndTheContainerGoesWithIt) {
    auto source = ComPtr<Source>::Adopt(new Source);
    Sink sink;
    DWORD first = 0, second = 0;
    // The same sink advised twice gets two different cookies; each cookie ends exactly one
    // connection, and reusing one fails.
    ASSERT_EQ(source->point->Advise(static_cast<IDispatch*>(&sink), &first), S_OK);
    ASSERT_EQ(source->point->Advise(static_cast<IDispatch*>(&sink), &second), S_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(source->point->Unadvise(first), S_OK);
    EXPECT_EQ(source->point->Unadvise(first), CONNECT_E_NOCONNECTION);
    // Something without the event interface cannot connect.
    auto other = ComPtr<Source>::Adopt(new Source);
    DWORD cookie = 7;
    // A Source lacks the event interface, so Advise refuses it and zeroes the cookie.
    EXPECT_EQ(source->point->Advise(other.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(source->point->GetConnectionPointContainer(container.Put()), S_OK);
    EXPECT_EQ(container.Get(), static_cast<IConnectionPointContainer*>(source.Get()));
    // This reference keeps the point alive; releasing the source then runs its destructor, which
    // disconnects every sink and detaches the container.
    ComPtr<ConnectionPoint> point = source->point;
    container.Reset();
    source.Reset();  // disconnects: the point outlives its container
    EXPECT_EQ(point->SinkCount(), 0u);
    EXPECT_EQ(point->GetConnectionPointContainer(container.Put()), E_UNEXPECTED);
}

TEST(AutomationValues, StringsKeepTheirLengthAndVariantsConvert) {
    // The embedded null is kept, because the length is given explicitly.
    BSTR text = SysAllocStringLen(u"ab\0c", 4);
    EXPECT_EQ(SysStringLen(text), 4u);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantChangeType(&copy, &value, 0, VT_BSTR), S_OK);
    // Converting to VT_BSTR makes a new string of the same length instead of sharing the original.
    EXPECT_NE(copy.bstrVal, text);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 4u);
    EXPECT_EQ(VariantChangeType(&copy, &value, 0, VT_UI4), DISP_E_TYPEMISMATCH);
    VariantClear(&copy);
    VariantClear(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    VARIANT big = Number(VT_UI4, 0);
    big.ulVal = 0x80000000u;
    VARIANT as_signed;
    VariantInit(&as_signed);
    // 0x80000000 is one above the largest LONG, so the conversion overflows.
    EXPECT_EQ(VariantChangeType(&as_signed, &big, 0, VT_I4), DISP_E_OVERFLOW);
}

TEST(AtlModule, RegistersItsClassObjectsAndRevokesThem) {
    static constexpr CLSID kClass = {0x77777777, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
        CAtlExeModule empty;
        EXPECT_EQ(empty.RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE), S_OK);
        EXPECT_EQ(empty.RevokeClassObjects(), S_OK);
        // The creator returns a new Source as the class object; RegisterClassObjects releases its
        // own reference, leaving the runtime's.
        CAtlExeModule module({{&kClass, [] { return static_cast<IUnknown*>(new Source); }}});
        ASSERT_EQ(module.RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE), S_OK);
        ComPtr<IUnknown> found;
        EXPECT_EQ(CoGetClassObject(kClass, CLSCTX_ALL, nullptr, IID_IUnknown, found.PutVoid()), S_OK);
        found.Reset();
        module.RevokeClassObjects();
        // After revocation the lookup fails with REGDB_E_CLASSNOTREG.
        EXPECT_EQ(CoGetClassObject(kClass, CLSCTX_ALL, nullptr, IID_IUnknown, found.PutVoid()), REGDB_E_CLASSNOTREG);
    }
    // The inner scope makes both modules revoke in their destructors before the apartment is left.
    CoUninitialize();
}

}  // namespace
