// A client translation unit that already has Windows-style declarations of
// its own, as a program written for that system does, and then includes the
// library's header with nothing but the public folder on its include path.
// It compiles only while the header needs nothing else and defines none of
// these names.
#include <cstdint>

typedef long LONG;
typedef unsigned long ULONG;
typedef unsigned long DWORD;
typedef wchar_t WCHAR;
typedef LONG HRESULT;
typedef int BOOL;
#define TRUE 1
#define FALSE 0
#define S_OK ((HRESULT)0L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
struct GUID {
    unsigned long Data1;
    unsigned short Data2;
    unsigned short Data3;
    unsigned char Data4[8];
};
DWORD GetLastError();

#include <devhub.h>

// The boundary keeps its widths whatever the client's own types are.
static_assert(sizeof(OrvLong) == 4 && sizeof(OrvULong) == 4 && sizeof(OrvResult) == 4, "32-bit values");
static_assert(sizeof(OrvWChar) == 2, "16-bit words");
static_assert(DT_VIDEO == 1 && DT_MICROPHONE == 2 && DT_SPEAKER == 4 && DT_HID == 8, "device classes");

// A sink and a use of every declaration, so that warnings the header would
// cause in a client's code show here.
class Sink final : public IOrvDeviceManagerEvents {
public:
    OrvResult OnDeviceArrival(OrvLong, OrvLong) override { return S_OK; }
    OrvResult OnDeviceRemoval(OrvLong, OrvLong) override { return S_OK; }
    OrvResult OnDevicePnPEvent(OrvLong, OrvLong, OrvLong) override { return S_OK; }
    OrvResult OnPowerEvent(OrvLong) override { return S_OK; }
    OrvResult OnExtendedEvent(OrvLong, OrvLong, OrvLong, OrvLong, OrvLong) override { return S_OK; }
    OrvResult OnDeviceListReset() override { return S_OK; }
};

// The client's own result type may be wider than the library's; results
// are compared, not stored across.
HRESULT CountCameras(PFN_CreateDeviceManagerFactory pfnCreate, OrvLong* plCount) {
    IOrvDeviceManagerFactory* pFactory = nullptr;
    if (pfnCreate == nullptr || pfnCreate(&pFactory) != S_OK) return E_FAIL;
    IOrvDeviceManager* pManager = nullptr;
    HRESULT hr = E_FAIL;
    if (pFactory->GetDeviceManager(&pManager) == S_OK) {
        static Sink sink;
        pManager->RegisterEvents(&sink);
        if (pManager->GetDeviceCount(DT_VIDEO, plCount) == S_OK) hr = S_OK;
        OrvWChar szName[64];
        OrvULong ulWords = 64;
        pManager->GetDeviceFriendlyName(1, szName, &ulWords);
        pManager->UnregisterEvents(&sink);
        pFactory->ReleaseDeviceManager(pManager);
    }
    pFactory->Release();
    return hr;
}

const char* ExportName() { return kCreateDeviceManagerFactoryName; }
