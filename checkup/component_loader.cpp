#include "checkup/component_loader.h"

#include "checkup/lensview_interfaces.h"
#include "platform/loader/loader.h"
#include "platform/shell/split_path.h"
#include "platform/types/wstr.h"

namespace {

// A library named with a drive and folder adds that folder to the library
// search; the bare name used here has neither, so nothing changes.
void UseFolderOf(const WCHAR* pszLibrary) {
    WCHAR szDrive[1040] = {}, szFolder[1040] = {}, szName[260] = {}, szExtension[260] = {};
    if (_wsplitpath_s(pszLibrary, szDrive, 1040, szFolder, 1040, szName, 260, szExtension, 260) != 0) return;
    if (szDrive[0] == 0 || szFolder[0] == 0) return;
    const wstring16 folder = wstring16(szDrive) + szFolder;
    SetDllDirectoryW(folder.c_str());
}

}  // namespace

HRESULT CreateLensViewObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    UseFolderOf(kLensViewLibrary);
    HMODULE hLibrary = LoadLibraryW(kLensViewLibrary);
    if (hLibrary == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    auto pfnGetClassObject = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(hLibrary, "DllGetClassObject"));
    if (pfnGetClassObject == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* pFactory = nullptr;
    const HRESULT hrFactory = pfnGetClassObject(rclsid, IID_IClassFactory, reinterpret_cast<void**>(&pFactory));
    // A failed export's pointer may be anything; it is neither used nor released.
    if (FAILED(hrFactory) || pFactory == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    void* pObject = nullptr;
    const HRESULT hr = pFactory->CreateInstance(nullptr, riid, &pObject);
    pFactory->Release();
    if (FAILED(hr)) return hr;
    if (pObject == nullptr) return E_NOINTERFACE;
    *ppv = pObject;
    return hr;
}
