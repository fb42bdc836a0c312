// One camera's capture-filter interfaces kept open between calls: the
// filter's IKsControl with the node numbers of the maker's extension units
// A to D, and its IAMCameraControl, for relative pan and tilt pulses, the
// motor command and reads of unit A. Kept for one camera (product ID and,
// when given, interface path), so that repeated calls enumerate nothing.
#pragma once

#include <atomic>

#include "platform/dshow/ksproxy.h"
#include "platform/dshow/strmif.h"
#include "platform/types/wstr.h"

// No lock: used by one thread at a time, except Invalidate, which any
// thread may call. The calling thread must be in an apartment of the
// component runtime. The cache counts as open only while it holds both
// interfaces (or the camera control alone once IKsControl was found
// missing); a failed reopen leaves it empty.
class CCameraControlCache {
public:
    CCameraControlCache() = default;
    ~CCameraControlCache() { Reset(); }
    CCameraControlCache(const CCameraControlCache&) = delete;
    CCameraControlCache& operator=(const CCameraControlCache&) = delete;

    // Releases both interfaces; node numbers back to -1, product 0.
    void Reset();
    // The camera held may have gone (unplugged, or every device renumbered
    // after a resume): its interfaces are dropped before the next request,
    // which opens the camera afresh. Any thread.
    void Invalidate() { m_bInvalid.store(true); }
    // pszDevicePath names the camera among several of one product; null
    // takes the first the framework lists.
    // IAMCameraControl::Set(control, step, 0), 125 ms, Set(control, 0, 0).
    // 0 also when a camera that is there refuses the move; -1 when the
    // camera's interfaces cannot be opened, or its filter is gone.
    LONG PulseRelative(ULONG ulProductId, const WCHAR* pszDevicePath, LONG lControl, LONG lStep);
    // Unit D control 2 with the motor command 3: 0, or -1.
    LONG SendExtensionCommand(ULONG ulProductId, const WCHAR* pszDevicePath);
    // Unit A control 1 to 4 of that camera: 0, or -1.
    LONG ReadExtensionValue(ULONG ulProductId, const WCHAR* pszDevicePath, LONG lControl, LONG* plValue);

    // What is open, for tests.
    LONG UnitNode(int nUnit) const { return nUnit >= 0 && nUnit < 4 ? m_lNodes[nUnit] : -1; }
    bool HasFailed() const { return m_bFailed; }
    bool IsOpen() const { return m_pCameraControl != nullptr; }

private:
    // Opens the camera's interfaces unless they are open; *pbReused (may be
    // null) tells whether an earlier call had opened them.
    HRESULT EnsureProduct(ULONG ulProductId, const WCHAR* pszDevicePath, bool* pbReused = nullptr);
    HRESULT OpenFilterControls(ULONG ulProductId, const WCHAR* pszDevicePath);
    HRESULT ScanTopology(IKsControl* pControl);
    void OpenCameraControl(ULONG ulProductId, const WCHAR* pszDevicePath);
    void ReleaseKsControl();
    // A node request to one of the units: E_HANDLE without IKsControl (or
    // after it was found missing), E_POINTER without data.
    HRESULT NodeRequest(int nUnit, ULONG ulControl, ULONG ulFlags, void* pData, ULONG ulSize, ULONG* pulReturned);

    bool m_bFailed = false;  // the filter had no IKsControl; never cleared
    IKsControl* m_pKsControl = nullptr;
    LONG m_lNodes[4] = {-1, -1, -1, -1};  // units A, B, C, D
    IAMCameraControl* m_pCameraControl = nullptr;
    ULONG m_ulProductId = 0;  // 0: nothing open
    wstring16 m_devicePath;   // the camera the interfaces belong to; empty: the product's first
    std::atomic<bool> m_bInvalid = false;  // drop what is open before the next request
};
