// CVideoDeviceManagerWrapper's commands: property pages, effect
// availability, pan and tilt support, moving the head.
#include "devhub/camera/capture_filter_controls.h"
#include "devhub/support/effect_availability.h"
#include "devhub/entry/video_device_manager_wrapper.h"
#include "platform/machine/machine_system.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/shlwapi.h"
#include "platform/sync/synch.h"
#include "platform/sysinfo/sysinfo.h"

namespace {

constexpr ULONG kMakerVendorId = 0x2F7A;
constexpr UINT kSystemFolderChars = 1024;
constexpr WCHAR kPageProgram[] = u"\\OrvDPPApp.exe";
constexpr LONG kCameraControlCategory = 3;
constexpr LONG kPanRelative = 10;
constexpr LONG kTiltRelative = 11;

// The system folder, only when the lookup succeeded and gave a full path of
// the machine ("X:\..."): the page program is never looked for relative to
// a current folder someone else may have chosen.
wstring16 TrustedSystemFolder() {
    WCHAR szFolder[kSystemFolderChars] = {};
    const UINT uLength = GetSystemDirectoryW(szFolder, kSystemFolderChars);
    if (uLength == 0 || uLength >= kSystemFolderChars) return {};
    const wstring16 folder(szFolder, uLength);
    if (folder.size() < 3 || !platform::machine::IsMachinePath(folder) || folder[2] != u'\\') return {};
    return folder;
}

// Starts the maker's page program with its parameter text, as one argument
// and without a command interpreter; the process handle is closed at once
// (the platform reaps the program).
void StartPageProgram(ULONG ulVid, ULONG ulPid, ULONG ulRev) {
    const wstring16 folder = TrustedSystemFolder();
    if (folder.empty()) return;
    const wstring16 program = folder + kPageProgram;
    if (program.size() >= kSystemFolderChars || !PathFileExistsW(program.c_str())) return;
    const wstring16 parameters = wstr_printf("vid=%d&pid=%d&rev=%d&invoker=webcamcontroller&tabindex=1",
                                             static_cast<int>(ulVid), static_cast<int>(ulPid), static_cast<int>(ulRev));
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info) && info.hProcess != nullptr) CloseHandle(info.hProcess);
}

}  // namespace

LONG CVideoDeviceManagerWrapper::ShowPropertyPages(LONG lDeviceId) {
    ULONG ulVid = 0, ulPid = 0, ulRev = 0;
    // The core answers an unknown camera with zero identities: no program is
    // started for a camera that is not there.
    if (!ReadIds(lDeviceId, &ulVid, &ulPid, &ulRev) || ulVid == 0) return -1;
    if (IsUvc(lDeviceId)) {
        IUnknown* pFilter = nullptr;
        if (FAILED(FindCaptureFilterByName(this, lDeviceId, &pFilter)) || pFilter == nullptr) return -1;
        ShowFilterPropertyFrame(pFilter);
        pFilter->Release();
        return 0;
    }
    StartPageProgram(ulVid, ulPid, ulRev);
    return 0;
}

LONG CVideoDeviceManagerWrapper::IsEffectAvailable(LONG lDeviceId, const WCHAR* pszEffectName, LONG /*lReserved*/,
                                                   BYTE* pbAvailable) {
    if (pbAvailable == nullptr) return -1;
    *pbAvailable = 0;
    ULONG ulVid = 0, ulPid = 0, ulRev = 0;
    ReadIds(lDeviceId, &ulVid, &ulPid, &ulRev);  // zeros when unknown
    SHORT sResult = kEffectNotAvailable;
    if (SUCCEEDED(CheckEffectAvailability(pszEffectName, static_cast<USHORT>(ulVid), static_cast<USHORT>(ulPid),
                                          static_cast<USHORT>(ulRev), &sResult)) &&
        sResult == kEffectAvailable) {
        *pbAvailable = 1;
    }
    return 0;
}

LONG CVideoDeviceManagerWrapper::IsPanTiltSupported(LONG lDeviceId, BYTE* pbSupported) {
    if (pbSupported == nullptr || Manager() == nullptr) return -1;
    *pbSupported = 0;
    BYTE bPan = 0, bTilt = 0;
    if (IsDevicePropertySupported(lDeviceId, kCameraControlCategory, kPanRelative, &bPan) != 0) return -1;
    if (IsDevicePropertySupported(lDeviceId, kCameraControlCategory, kTiltRelative, &bTilt) != 0) return -1;
    *pbSupported = bPan == 1 && bTilt == 1 ? 1 : 0;
    return 0;
}

LONG CVideoDeviceManagerWrapper::MoveCamera(LONG lDeviceId, LONG lDirection) {
    if (Manager() == nullptr) return -1;
    ULONG ulVid = 0, ulPid = 0, ulRev = 0;
    if (!ReadIds(lDeviceId, &ulVid, &ulPid, &ulRev) || ulVid != kMakerVendorId) return -1;
    // The camera by its path: two of one product are moved each on its own.
    const wstring16 path = DevicePathOf(lDeviceId);
    const WCHAR* pszPath = path.empty() ? nullptr : path.c_str();
    UseCacheFor(lDeviceId);
    switch (lDirection) {
        case 1: return m_cache.PulseRelative(ulPid, pszPath, kPanRelative, +1);
        case 2: return m_cache.PulseRelative(ulPid, pszPath, kPanRelative, -1);
        case 3: return m_cache.PulseRelative(ulPid, pszPath, kTiltRelative, +1);
        case 4: return m_cache.PulseRelative(ulPid, pszPath, kTiltRelative, -1);
        case 5: return m_cache.SendExtensionCommand(ulPid, pszPath);
        default: return -1;
    }
}
