/*
 * Keeps one camera's kernel-streaming control and camera control open between requests, finding
 * them by walking the video input devices for the asked product. EnsureProduct starts every public
 * request. After Invalidate it drops what is open. It reuses what is open when the product and the
 * path match, ignoring case. Otherwise it opens IKsControl first, scanning the topology for the
 * extension-unit nodes, and then IAMCameraControl. NodeRequest addresses a unit through the node
 * number found by that scan. PulseRelative reopens once when a reused control refuses a move.
 */
#include "devhub/camera/camera_control_cache.h"

#include "devhub/camera/device_interface_path.h"
#include "devhub/camera/video_input_monikers.h"
#include "platform/sync/synch.h"

namespace {

// Only devices with this USB vendor ID are opened for IKsControl; the camera-control open checks
// the product ID alone.
constexpr USHORT kMakerVendorId = 0x2F7A;
constexpr DWORD kPulseMs = 125;
constexpr ULONG kMotorControl = 2;
constexpr BYTE kMotorCommand[4] = {3, 0, 0, 0};

// Index 0 to 3 are units A to D, the same order as m_lNodes.
constexpr GUID kUnitSets[4] = {
    {0x69678EE4, 0x410F, 0x40DB, {0xA8, 0x50, 0x74, 0x20, 0xD7, 0xD8, 0x24, 0x0E}},
    {0x49E40215, 0xF434, 0x47FE, {0xB1, 0x58, 0x0E, 0x88, 0x50, 0x23, 0xE5, 0x1B}},
    {0x1F5D4CA9, 0xDE11, 0x4487, {0x84, 0x0D, 0x50, 0x93, 0x3C, 0x8E, 0xC8, 0xD1}},
    {0xFFE52D21, 0x8030, 0x4E2C, {0x82, 0xD9, 0xF5, 0x87, 0xD0, 0x05, 0x40, 0xBD}},
};
constexpr int kUnitA = 0;
constexpr int kUnitD = 3;

// The topology flag makes each request carry a node number, which is why requests are built as
// KSP_NODE.
constexpr ULONG kTopologyGet = KSPROPERTY_TYPE_TOPOLOGY | KSPROPERTY_TYPE_GET;
constexpr ULONG kTopologySet = KSPROPERTY_TYPE_TOPOLOGY | KSPROPERTY_TYPE_SET;
constexpr ULONG kTopologySetSupport = KSPROPERTY_TYPE_TOPOLOGY | KSPROPERTY_TYPE_SETSUPPORT;

KSP_NODE MakeNodeRequest(const GUID& set, ULONG ulControl, ULONG ulFlags, ULONG ulNode) {
    KSP_NODE request{};
    request.Property = {set, ulControl, ulFlags};
    request.NodeId = ulNode;
    return request;
}

// A null path matches every device, so the first device of the product is taken.
bool IsTheCamera(const wstring16& devicePath, const WCHAR* pszDevicePath) {
    return pszDevicePath == nullptr || IsSameDeviceInterface(devicePath.c_str(), pszDevicePath);
}

}  // namespace

void CCameraControlCache::ReleaseKsControl() {
    if (m_pKsControl != nullptr) m_pKsControl->Release();
    m_pKsControl = nullptr;
    // A node of -1 means the unit was not found; the nodes are cleared with the control so a new
    // filter never inherits stale node numbers.
    for (LONG& lNode : m_lNodes) lNode = -1;
}

void CCameraControlCache::Reset() {
    ReleaseKsControl();
    if (m_pCameraControl != nullptr) m_pCameraControl->Release();
    m_pCameraControl = nullptr;
    m_ulProductId = 0;
    m_devicePath.clear();
}

HRESULT CCameraControlCache::EnsureProduct(ULONG ulProductId, const WCHAR* pszDevicePath, bool* pbReused) {
    // Cleared first, so every failure path leaves it false.
    if (pbReused != nullptr) *pbReused = false;
    // A filter whose camera went away answers nothing for good, even once
    // the camera is back: it is opened again.
    if (m_bInvalid.exchange(false)) Reset();
    const wstring16 path = pszDevicePath != nullptr ? pszDevicePath : u"";
    // Also open with only the camera control once m_bFailed is set, for example after
    // E_NOINTERFACE on the first open.
    const bool bOpen = m_pCameraControl != nullptr && (m_pKsControl != nullptr || m_bFailed);
    if (bOpen && ulProductId == m_ulProductId && wstr_iequal(path, m_devicePath)) {
        if (pbReused != nullptr) *pbReused = true;
        return S_OK;
    }
    // Whatever was open goes: a half-open cache is never taken as open.
    Reset();
    const HRESULT hr = OpenFilterControls(ulProductId, pszDevicePath);
    // Once IKsControl is known to be missing, the failure is tolerated and the camera control
    // alone is opened; Reset does not clear m_bFailed.
    if (FAILED(hr) && !m_bFailed) return hr;
    OpenCameraControl(ulProductId, pszDevicePath);
    // Without the camera control nothing counts as open, so this Reset also drops any IKsControl
    // just opened.
    if (m_pCameraControl == nullptr) {
        Reset();
        return E_FAIL;
    }
    m_ulProductId = ulProductId;
    m_devicePath = path;
    return S_OK;
}

HRESULT CCameraControlCache::OpenFilterControls(ULONG ulProductId, const WCHAR* pszDevicePath) {
    // This stays the result when no device matches.
    HRESULT hr = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    const HRESULT hrWalk = ForEachVideoInput([&](const VideoInputMoniker& device) {
        USHORT usVendor = 0, usProduct = 0;
        if (!ParseUsbIds(device.devicePath, &usVendor, &usProduct) || usVendor != kMakerVendorId) return false;
        if ((ulProductId != 0 && usProduct != ulProductId) || !IsTheCamera(device.devicePath, pszDevicePath)) return false;
        IKsControl* pControl = nullptr;
        // The first matching device decides hr; the callback returns true for it whether the bind
        // works or not.
        hr = device.pMoniker->BindToObject(nullptr, nullptr, IID_IKsControl, reinterpret_cast<void**>(&pControl));
        if (FAILED(hr) || pControl == nullptr) {
            // The filter has no kernel-streaming control: extension units
            // are out of reach from now on.
            if (hr == E_NOINTERFACE) m_bFailed = true;
            // A success that gives a null pointer is turned into E_FAIL.
            if (SUCCEEDED(hr)) hr = E_FAIL;
            return true;
        }
        hr = ScanTopology(pControl);
        if (FAILED(hr)) {
            pControl->Release();
            // Node numbers found before the scan failed are cleared, so no half-scanned state is
            // kept.
            for (LONG& lNode : m_lNodes) lNode = -1;
            return true;
        }
        m_pKsControl = pControl;
        return true;
    });
    // A failure of the walk itself takes precedence over the per-device result.
    return FAILED(hrWalk) ? hrWalk : hr;
}

HRESULT CCameraControlCache::ScanTopology(IKsControl* pControl) {
    IKsTopologyInfo* pTopology = nullptr;
    if (FAILED(pControl->QueryInterface(IID_IKsTopologyInfo, reinterpret_cast<void**>(&pTopology))) ||
        pTopology == nullptr) {
        return E_FAIL;
    }
    DWORD dwNodes = 0;
    HRESULT hr = pTopology->get_NumNodes(&dwNodes);
    if (FAILED(hr)) {
        pTopology->Release();
        return hr;
    }
    // hr ends as the result of the last node's get_NodeType, or E_FAIL with no nodes. So with
    // three readable nodes the scan succeeds even if no unit is found.
    hr = E_FAIL;
    for (DWORD dwNode = 0; dwNode < dwNodes; ++dwNode) {
        GUID type{};
        hr = pTopology->get_NodeType(dwNode, &type);
        if (FAILED(hr) || type != KSNODETYPE_DEV_SPECIFIC) continue;
        for (int nUnit = 0; nUnit < 4; ++nUnit) {
            // A set-support query with no data asks whether the node supports the unit's set; the
            // first unit that answers claims the node. A later node supporting the same unit
            // overwrites the earlier one.
            KSP_NODE request = MakeNodeRequest(kUnitSets[nUnit], 0, kTopologySetSupport, dwNode);
            ULONG ulReturned = 0;
            if (SUCCEEDED(pControl->KsProperty(&request.Property, sizeof request, nullptr, 0, &ulReturned))) {
                m_lNodes[nUnit] = static_cast<LONG>(dwNode);
                break;
            }
        }
    }
    pTopology->Release();
    return hr;
}

void CCameraControlCache::OpenCameraControl(ULONG ulProductId, const WCHAR* pszDevicePath) {
    if (m_pCameraControl != nullptr) m_pCameraControl->Release();
    m_pCameraControl = nullptr;
    ForEachVideoInput([&](const VideoInputMoniker& device) {
        USHORT usVendor = 0, usProduct = 0;
        if (!ParseUsbIds(device.devicePath, &usVendor, &usProduct) || usProduct != ulProductId ||
            !IsTheCamera(device.devicePath, pszDevicePath)) {
            return false;
        }
        IBaseFilter* pFilter = nullptr;
        if (FAILED(device.pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter))) ||
            pFilter == nullptr) {
            return false;
        }
        // The QueryInterface result is not kept: a null m_pCameraControl sends the walk on to the
        // next matching device.
        pFilter->QueryInterface(IID_IAMCameraControl, reinterpret_cast<void**>(&m_pCameraControl));
        pFilter->Release();
        return m_pCameraControl != nullptr;
    });
}

HRESULT CCameraControlCache::NodeRequest(int nUnit, ULONG ulControl, ULONG ulFlags, void* pData, ULONG ulSize,
                                         ULONG* pulReturned) {
    // A missing IKsControl is reported before the data pointer is checked.
    if (m_bFailed || m_pKsControl == nullptr) return E_HANDLE;
    if (pData == nullptr) return E_POINTER;
    KSP_NODE request = MakeNodeRequest(kUnitSets[nUnit], ulControl, ulFlags, static_cast<ULONG>(m_lNodes[nUnit]));
    return m_pKsControl->KsProperty(&request.Property, sizeof request, pData, ulSize, pulReturned);
}

LONG CCameraControlCache::PulseRelative(ULONG ulProductId, const WCHAR* pszDevicePath, LONG lControl, LONG lStep) {
    bool bReused = false;
    if (FAILED(EnsureProduct(ulProductId, pszDevicePath, &bReused))) return -1;
    HRESULT hrMove = m_pCameraControl->Set(lControl, lStep, 0);
    // A failure on a freshly opened filter is kept as is; only a reused one is reopened and
    // retried once.
    if (FAILED(hrMove) && bReused) {
        // Opened by an earlier call, the filter may belong to a camera that
        // has gone since (and perhaps come back): a fresh open tells a
        // camera that is gone from one that refuses the move.
        Reset();
        if (FAILED(EnsureProduct(ulProductId, pszDevicePath))) return -1;
        hrMove = m_pCameraControl->Set(lControl, lStep, 0);
    }
    // A camera that is there but refuses relative moves still answers 0.
    Sleep(kPulseMs);
    // The stop is sent even when the move failed.
    const HRESULT hrStop = m_pCameraControl->Set(lControl, 0, 0);
    // A failed move gives 0 whatever the stop does, and a good move with a good stop gives 0; only
    // a good move with a failed stop gives -1.
    if (SUCCEEDED(hrMove) && FAILED(hrStop)) {
        // It moved and cannot be stopped: gone during the pulse.
        Reset();
        return -1;
    }
    return 0;
}

LONG CCameraControlCache::SendExtensionCommand(ULONG ulProductId, const WCHAR* pszDevicePath) {
    if (FAILED(EnsureProduct(ulProductId, pszDevicePath))) return -1;
    // A local copy, because KsProperty takes a writable buffer.
    BYTE command[4] = {kMotorCommand[0], kMotorCommand[1], kMotorCommand[2], kMotorCommand[3]};
    ULONG ulReturned = 0;
    return NodeRequest(kUnitD, kMotorControl, kTopologySet, command, sizeof command, &ulReturned) == S_OK ? 0 : -1;
}

LONG CCameraControlCache::ReadExtensionValue(ULONG ulProductId, const WCHAR* pszDevicePath, LONG lControl,
                                             LONG* plValue) {
    // The control range is checked before anything is opened.
    if (plValue == nullptr || lControl < 1 || lControl > 4) return -1;
    // Every control of the camera asked for, control 4 too: whatever camera
    // an earlier request left open may be another one.
    if (FAILED(EnsureProduct(ulProductId, pszDevicePath))) return -1;
    LONG lValue = 0;
    ULONG ulReturned = 0;
    if (FAILED(NodeRequest(kUnitA, static_cast<ULONG>(lControl), kTopologyGet, &lValue, sizeof lValue, &ulReturned)) ||
        ulReturned < sizeof lValue) {
        return -1;
    }
    *plValue = lValue;
    return 0;
}
