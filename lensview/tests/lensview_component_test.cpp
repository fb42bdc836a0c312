// The video component as a client meets it: loaded by name, its classes
// from DllGetClassObject, each operation in the slot the binary contract
// fixes, the machine's cameras in its list, pictures in a window and events
// on the thread that opened the camera.
#include <gmock/gmock.h>

#include "lensview/lensview.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/ocidl.h"
#include "platform/com/com_runtime.h"
#include "platform/gdi/window_pictures.h"
#include "platform/loader/loader.h"
#include "platform/types/wstr.h"
#include "sim/sim.h"
#include "sim/tests/world_fixture.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"

using namespace lensview;

namespace {

// The operations called by slot number, the way a client compiled against
// the contract calls them: slot n of the table, the object first.
template <typename Fn>
Fn Slot(void* object, int slot) {
    // Reads the object's first pointer as its function table and casts entry slot to Fn; the
    // caller passes the object itself as the first argument.
    return reinterpret_cast<Fn>((*static_cast<void***>(object))[slot]);
}

class LensViewTest : public ::testing::Test {
protected:
    // Each test enters a single-threaded apartment, loads the library by name and resolves the two
    // exports it calls; TearDown leaves the apartment again.
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        HMODULE library = LoadLibraryW(u"lensview.dll");
        ASSERT_NE(library, nullptr);
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(library, "DllGetClassObject"));
        canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllCanUnloadNow"));
        ASSERT_TRUE(getClassObject && canUnload);
    }
    void TearDown() override { CoUninitialize(); }

    template <typename I>
    ComPtr<I> Create(const CLSID& clsid) {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject(clsid, IID_IClassFactory, factory.PutVoid()), S_OK);
        ComPtr<I> object;
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(nullptr, I::kIID, object.PutVoid()), S_OK);
        }
        return object;
    }

    // Bounds the whole test at 20 seconds, so a message pump that never sees its condition cannot
    // hang the run.
    Watchdog watchdog{std::chrono::seconds(20), "lensview test"};
    DllGetClassObjectFn getClassObject = nullptr;
    HRESULT (*canUnload)() = nullptr;
};

TEST_F(LensViewTest, ListsEveryVideoCaptureDeviceWithItsPathInTheContractsSlots) {
    // Three devices exist, but the list must report only two, the ones it treats as video capture
    // devices.
    simtest::UseWorld("device mx7700-camera\ndevice mx7700-speakerphone\ndevice webcam");
    ComPtr<ILensDeviceList> list = Create<ILensDeviceList>(CLSID_LensDeviceList);
    ASSERT_TRUE(list);
    LONG count = 0;
    // Slot 7 returns the count.
    ASSERT_EQ((Slot<HRESULT (*)(void*, LONG*)>(list.Get(), 7))(list.Get(), &count), S_OK);
    ASSERT_EQ(count, 2);
    std::vector<std::string> paths;
    for (LONG i = 0; i < count; ++i) {
        BSTR name = nullptr, path = nullptr;
        LONG reserved = -1;
        ASSERT_EQ((Slot<HRESULT (*)(void*, LONG, BSTR*, BSTR*, LONG*)>(list.Get(), 8))(list.Get(), i, &name, &path, &reserved), S_OK);
        paths.push_back(to_utf8(path));
        SysFreeString(name);
        SysFreeString(path);
    }
    // Paths come back in list order, each starting with its USB prefix.
    EXPECT_THAT(paths, testing::ElementsAre(testing::StartsWith("\\\\?\\usb#vid_2f7a&pid_0b21"),
                                            testing::StartsWith("\\\\?\\usb#vid_1e4e&pid_0110")));
    BSTR name = nullptr, path = nullptr;
    LONG reserved = 0;
    // An index equal to the count is out of range, and the path output stays null.
    EXPECT_EQ(list->GetItem(2, &name, &path, &reserved), E_INVALIDARG);
    EXPECT_EQ(path, nullptr);
    ComPtr<ILensVideoDevice> device;
    BSTR wanted = SysAllocString(u"\\\\?\\USB#NOTHING");
    // Slot 9 opens a device by path; a path that matches nothing gives file-not-found and leaves
    // the device pointer empty.
    EXPECT_EQ((Slot<HRESULT (*)(void*, BSTR, ILensVideoDevice**)>(list.Get(), 9))(list.Get(), wanted, device.Put()),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    SysFreeString(wanted);
    EXPECT_FALSE(device);
    list.Reset();
    // Releasing the only list leaves no live object, which also shows that the factory used by
    // Create was released.
    EXPECT_EQ(canUnload(), S_OK);
    ComPtr<IClassFactory> none;
    // IID_IUnknown serves here as a class ID the library does not provide.
    EXPECT_EQ(getClassObject(IID_IUnknown, IID_IClassFactory, none.PutVoid()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(none);
}

// A sink that notes event 1's arguments and the thread they came on.
class EventSink final : public ComObject<IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Only dispid 1 with exactly one VT_UI4 argument is recorded; everything else is answered S_OK
    // and ignored.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == 1 && params->cArgs == 1 && params->rgvarg[0].vt == VT_UI4) {
            codes.push_back(params->rgvarg[0].ulVal);
            threads.push_back(GetCurrentThreadId());
        }
        return S_OK;
    }
    std::vector<ULONG> codes;
    std::vector<DWORD> threads;

protected:
    // Adding the event interface lets Advise's query for DIID__IVideoEvents succeed.
    void* QueryInterfaceMore(REFIID riid) override { return riid == DIID__IVideoEvents ? static_cast<IDispatch*>(this) : nullptr; }
};

TEST_F(LensViewTest, CameraStreamsIntoThePreviewsWindowAndRaisesEventsOnItsThread) {
    simtest::UseWorld("device mx7700-camera");
    ComPtr<ILensDeviceList> list = Create<ILensDeviceList>(CLSID_LensDeviceList);
    BSTR name = nullptr, path = nullptr;
    LONG reserved = 0;
    ASSERT_EQ(list->GetItem(0, &name, &path, &reserved), S_OK);
    ComPtr<ILensVideoDevice> device;
    ASSERT_EQ(list->OpenDevice(path, device.Put()), S_OK);
    SysFreeString(name);
    SysFreeString(path);

    auto sink = ComPtr<EventSink>::Adopt(new EventSink);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(device.As<IConnectionPointContainer>()->FindConnectionPoint(DIID__IVideoEvents, point.Put()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"LensViewTestWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"LensViewTestWindow", u"", 0, 0, 0, 640, 360, nullptr, nullptr, nullptr, nullptr);
    ComPtr<ILensPreview> preview = Create<ILensPreview>(CLSID_LensPreview);
    // Attach before the preview is prepared is refused with E_UNEXPECTED.
    EXPECT_EQ(preview->Attach(window, 0, 0, 640, 360, 0, 0, device.Get()), E_UNEXPECTED);  // not initialised
    // Slot 9 with 1 and then slot 8 prepare the preview; only after that does Attach check its
    // window and reject a null one with E_INVALIDARG.
    EXPECT_EQ((Slot<HRESULT (*)(void*, LONG)>(preview.Get(), 9))(preview.Get(), 1), S_OK);
    EXPECT_EQ((Slot<HRESULT (*)(void*)>(preview.Get(), 8))(preview.Get()), S_OK);
    EXPECT_EQ(preview->Attach(nullptr, 0, 0, 640, 360, 0, 0, device.Get()), E_INVALIDARG);
    EXPECT_EQ((Slot<HRESULT (*)(void*, HWND, LONG, LONG, LONG, LONG, LONG, LONG, ILensVideoDevice*)>(preview.Get(), 7))(
                  preview.Get(), window, 0, 0, 640, 360, 0, 0, device.Get()),
              S_OK);
    // Slot 7 of the device takes the window's 640 by 360 and 30, and slot 11 starts it.
    EXPECT_EQ((Slot<HRESULT (*)(void*, LONG, LONG, LONG)>(device.Get(), 7))(device.Get(), 640, 360, 30), S_OK);
    ASSERT_EQ((Slot<HRESULT (*)(void*)>(device.Get(), 11))(device.Get()), S_OK);

    // Events come through this thread's message queue, so messages are pumped until at least three
    // pictures have been drawn and an event has arrived, for up to 10000 ms.
    ASSERT_TRUE(devhub_test::PumpMessagesUntil(
        [&] { return platform::gdi::WindowPictureCount(window) >= 3 && !sink->codes.empty(); }, 10000));
    EXPECT_THAT(sink->codes, testing::ElementsAre(kVideoPictureStarted));
    // Every event must arrive on the test thread, which opened the camera.
    EXPECT_THAT(sink->threads, testing::Each(GetCurrentThreadId()));
    std::string output;
    // Removing the camera must raise a second event, kVideoDeviceLost.
    ASSERT_TRUE(sim::RunCommand("vanish camera", &output));
    ASSERT_TRUE(devhub_test::PumpMessagesUntil([&] { return sink->codes.size() == 2; }, 10000));
    EXPECT_EQ(sink->codes.back(), kVideoDeviceLost);

    // Unadvise first, then release every object and destroy the window, so that nothing remains
    // alive when canUnload is asked.
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    preview.Reset();
    point.Reset();
    device.Reset();
    list.Reset();
    DestroyWindow(window);
    EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
