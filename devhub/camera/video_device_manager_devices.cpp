// CVideoDeviceManager's device slots: listing, names and paths, the driver
// in use, events, the program that holds a camera, camera control.
#include "devhub/camera/camera_property_sets.h"
#include "devhub/camera/capture_driver_service.h"
#include "devhub/camera/video_device_manager.h"
#include "devhub/support/process_tools.h"
#include "include/devhub.h"
#include "platform/process/processes.h"
#include "platform/shell/split_path.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"

namespace {

constexpr WCHAR kGenericCameraService[] = u"usbvideo";

// The main module's full path of a process; empty when it cannot be read.
wstring16 ProcessImagePath(DWORD dwProcessId) {
    // Both rights are asked for because reading another process's module path needs them. When the
    // process cannot be opened with them (it has exited, or access is refused), the path is empty,
    // and GetDeviceOwnerApplication then answers E_FAIL.
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, dwProcessId);
    if (hProcess == nullptr) return {};
    WCHAR szPath[MAX_PATH] = {};
    // GetModuleFileNameExW returns the number of characters it copied, or 0 on failure, so the
    // string takes exactly that many. A failed read after a successful open also ends as an empty
    // path.
    const DWORD dwLength = GetModuleFileNameExW(hProcess, nullptr, szPath, MAX_PATH);
    // The handle is closed before the string is built, so no path out of the function leaves it
    // open.
    CloseHandle(hProcess);
    return wstring16(szPath, dwLength);
}

// The file name without its extension.
wstring16 ApplicationName(const wstring16& path) {
    WCHAR szName[MAX_PATH] = {};
    WCHAR szExtension[MAX_PATH] = {};
    // Only the name and extension parts are asked for. A failed split, for example a part longer
    // than MAX_PATH, gives an empty name rather than an error. For example, "C:\Apps\Cam.exe"
    // gives "Cam".
    if (_wsplitpath_s(path.c_str(), nullptr, 0, nullptr, 0, szName, MAX_PATH, szExtension, MAX_PATH) != 0) return {};
    return szName;
}

}  // namespace

// The core counts only devices of type DT_VIDEO. Indexes passed to GetDeviceByIndex run over the
// same filtered list, from 0 to the count minus 1.
LONG CVideoDeviceManager::GetDeviceCount(LONG* plDeviceCount) {
    return IsBound() ? m_pDeviceManager->GetDeviceCount(DT_VIDEO, plDeviceCount) : E_FAIL;
}

LONG CVideoDeviceManager::GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) {
    return IsBound() ? m_pDeviceManager->GetDeviceByIndex(DT_VIDEO, lDeviceIndex, plDeviceId) : E_FAIL;
}

LONG CVideoDeviceManager::GetDeviceType(LONG lDeviceId, LONG* plDeviceType) {
    return IsBound() ? m_pDeviceManager->GetDeviceType(lDeviceId, plDeviceType) : E_FAIL;
}

// IsBound needs the device map as well as the core, though only the core is used here. A manager
// whose device-map registration failed therefore answers E_FAIL here too.
LONG CVideoDeviceManager::GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName,
                                                DWORD* pdwFriendlyNameWordCount) {
    if (!IsBound()) return E_FAIL;
    return m_pDeviceManager->GetDeviceFriendlyName(lDeviceId, pszFriendlyName, pdwFriendlyNameWordCount);
}

LONG CVideoDeviceManager::GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) {
    return IsBound() ? m_pDeviceManager->GetDevicePath(lDeviceId, pszDevicePath, pdwDevicePathWordCount) : E_FAIL;
}

LONG CVideoDeviceManager::IsUvcDevice(LONG lDeviceId, BYTE* pbIsUvc) {
    if (!IsBound()) return E_FAIL;
    if (pbIsUvc == nullptr) return E_INVALIDARG;
    *pbIsUvc = 0;
    WCHAR szPath[MAX_PATH] = {};
    DWORD dwWords = MAX_PATH;
    // A buffer of MAX_PATH words is offered. A failed read or an empty path both end as E_FAIL,
    // with *pbIsUvc left at 0.
    if (FAILED(GetDevicePath(lDeviceId, szPath, &dwWords)) || szPath[0] == 0) return E_FAIL;
    wstring16 service;
    // The capture driver's service is found from the device path. Only a case-insensitive match
    // with kGenericCameraService sets 1.
    if (FAILED(FindCaptureDriverService(szPath, &service))) return E_FAIL;
    *pbIsUvc = wstr_iequal(service, kGenericCameraService) ? 1 : 0;
    return S_OK;
}

LONG CVideoDeviceManager::EnableDevicePropertyEvents(LONG lDeviceId, LONG lEventType, LONG lEventId,
                                                     CKsEventListener** ppListener) {
    if (!IsBound()) return E_FAIL;
    if (ppListener == nullptr) return E_INVALIDARG;
    GUID set{};
    ULONG ulEventId = 0;
    // CameraEvent turns the public type and id into a kernel-streaming set and event id. An
    // unknown pair fails here, before the device map is asked.
    if (!CameraEvent(lEventType, lEventId, &set, &ulEventId)) return E_FAIL;
    return m_pKsDevManager->EnableEvent(lDeviceId, &set, ulEventId, 0, nullptr, 0, ppListener);
}

LONG CVideoDeviceManager::DisableDevicePropertyEvents(LONG lDeviceId, CKsEventListener* pListener) {
    return IsBound() ? m_pKsDevManager->DisableEvent(lDeviceId, pListener) : E_FAIL;
}

LONG CVideoDeviceManager::GetDeviceOwnerApplication(LONG lDeviceId, BYTE* pbInUse, DWORD* pdwProcessId,
                                                    WCHAR* pszAppName, DWORD* pdwAppNameCount, WCHAR* pszAppPath,
                                                    DWORD* pdwAppPathCount) {
    if (!IsBound()) return E_FAIL;
    // A name or path buffer may be null only when its count is 0, which asks for sizes only.
    if (pbInUse == nullptr || pdwProcessId == nullptr || pdwAppNameCount == nullptr || pdwAppPathCount == nullptr ||
        (pszAppName == nullptr && *pdwAppNameCount != 0) || (pszAppPath == nullptr && *pdwAppPathCount != 0)) {
        return E_INVALIDARG;
    }
    // Zeroed first: an unknown device's query writes nothing.
    *pbInUse = 0;
    *pdwProcessId = 0;
    const HRESULT hr = m_pDeviceManager->GetDeviceUsage(lDeviceId, pdwProcessId, pbInUse);
    if (FAILED(hr)) return hr;
    // Any usage value other than 1 counts as not in use. The answer is then S_OK, with no names
    // written and the counts unchanged.
    if (*pbInUse != 1) return S_OK;
    const wstring16 path = ProcessImagePath(*pdwProcessId);
    if (path.empty()) return E_FAIL;
    const wstring16 name = ApplicationName(path);
    // Each count must exceed the string's length, to leave room for the terminator. A 20-character
    // path needs a count of at least 21. If either buffer is short, both counts get their needed
    // sizes and neither buffer is written.
    if (*pdwAppPathCount <= path.size() || *pdwAppNameCount <= name.size()) {
        *pdwAppPathCount = static_cast<DWORD>(path.size() + 1);
        *pdwAppNameCount = static_cast<DWORD>(name.size() + 1);
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    *pdwAppPathCount = static_cast<DWORD>(wstr_copy(pszAppPath, *pdwAppPathCount, path));
    *pdwAppNameCount = static_cast<DWORD>(wstr_copy(pszAppName, *pdwAppNameCount, name));
    return S_OK;
}

// These slots do nothing but report whether the manager is bound.
LONG CVideoDeviceManager::Reserved17(LONG, LONG, LONG, LONG) { return IsBound() ? S_OK : E_FAIL; }
LONG CVideoDeviceManager::Reserved18(LONG, LONG, LONG, LONG, LONG, LONG, LONG) { return IsBound() ? S_OK : E_FAIL; }
LONG CVideoDeviceManager::Reserved19(LONG, LONG, LONG, LONG) { return IsBound() ? S_OK : E_FAIL; }
LONG CVideoDeviceManager::Reserved20(LONG, LONG, LONG, LONG) { return IsBound() ? S_OK : E_FAIL; }
LONG CVideoDeviceManager::Reserved21(LONG, LONG, LONG, LONG, LONG, LONG) { return IsBound() ? S_OK : E_FAIL; }

LONG CVideoDeviceManager::GetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG* plValue, ULONG* pulFlags,
                                           ULONG* pulCapabilities) {
    if (!IsBound()) return E_FAIL;
    // The flags and capabilities pointers go to the device map unchecked.
    return m_pKsDevManager->GetCameraControl(lDeviceId, ulProperty, plValue, pulFlags, pulCapabilities);
}

LONG CVideoDeviceManager::SetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG lValue, ULONG ulFlags) {
    return IsBound() ? m_pKsDevManager->SetCameraControl(lDeviceId, ulProperty, lValue, ulFlags) : E_FAIL;
}

LONG CVideoDeviceManager::IsProcessOfCurrentUser(DWORD dwProcessId, BYTE* pbResult) {
    if (pbResult == nullptr) return E_INVALIDARG;
    // This needs no binding, so it also answers on an unbound manager.
    CProcessTools tools;
    *pbResult = tools.IsProcessOfCurrentUser(dwProcessId) ? 1 : 0;
    return S_OK;
}
