/*
 * Keeps the process-wide property frame state, a handler and the list of frames asked for, in one
 * mutex-guarded object. OleCreatePropertyFrame validates its arguments, then records the frame and
 * copies the handler under the lock. It calls the handler after the lock is released, so a handler
 * may itself set the handler or read the recorded frames.
 */
#include <mutex>

#include "platform/com/olectl.h"

namespace platform::com {
namespace {

struct Frames {
    std::mutex mutex;
    PropertyFrameHandler handler;
    std::vector<PropertyFrame> shown;
};

Frames& frames() {
    // Never deleted, so calls made while static objects are being destroyed still find it.
    static Frames* const instance = new Frames;  // used until exit
    return *instance;
}

}  // namespace

void SetPropertyFrameHandler(PropertyFrameHandler handler) {
    std::lock_guard lock(frames().mutex);
    frames().handler = std::move(handler);
}

std::vector<PropertyFrame> PropertyFramesShown() {
    std::lock_guard lock(frames().mutex);
    return frames().shown;
}

void ClearPropertyFramesShown() {
    std::lock_guard lock(frames().mutex);
    frames().shown.clear();
}

}  // namespace platform::com

HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCWSTR lpszCaption, ULONG cObjects, IUnknown** ppUnk,
                               ULONG cPages, const CLSID* pPageClsID, LCID lcid, DWORD, void*) {
    if (cObjects == 0 || cPages == 0 || ppUnk == nullptr || pPageClsID == nullptr) return E_INVALIDARG;
    for (ULONG i = 0; i < cObjects; ++i)
        if (ppUnk[i] == nullptr) return E_POINTER;
    platform::com::PropertyFrame frame;
    frame.owner = hwndOwner;
    frame.x = x;
    frame.y = y;
    if (lpszCaption) frame.caption = lpszCaption;
    // Only the count is recorded; the object pointers go to the handler alone.
    frame.objects = cObjects;
    frame.pages.assign(pPageClsID, pPageClsID + cPages);
    frame.lcid = lcid;
    platform::com::PropertyFrameHandler handler;
    {
        auto& all = platform::com::frames();
        std::lock_guard lock(all.mutex);
        all.shown.push_back(frame);
        handler = all.handler;
    }
    // Modal: the caller waits until the handler's dialog is closed.
    return handler ? handler(frame, ppUnk) : S_OK;
}
