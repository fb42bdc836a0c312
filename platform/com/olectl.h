// The property frame: a modal dialog showing the property pages of some
// objects. This platform shows it through a handler a front end installs;
// without one the frame is recorded and closed at once, as if the person
// had pressed OK straight away.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/com/unknwn.h"

using LCID = DWORD;

// Shows the pages pPageClsID[0 .. cPages) of the objects ppUnk[0 ..
// cObjects) owned by hwndOwner at (x, y); returns once the frame is closed.
// S_OK; E_INVALIDARG when there are no objects or no pages, or a list is
// null; E_POINTER for a null object.
HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCWSTR lpszCaption, ULONG cObjects, IUnknown** ppUnk,
                               ULONG cPages, const CLSID* pPageClsID, LCID lcid, DWORD dwReserved, void* pvReserved);

namespace platform::com {

// One frame as it was asked for.
struct PropertyFrame {
    HWND owner = nullptr;
    UINT x = 0;
    UINT y = 0;
    std::u16string caption;
    ULONG objects = 0;
    std::vector<CLSID> pages;
    LCID lcid = 0;
};

// Shows a frame and returns when it is closed (a front end's dialog); null
// goes back to recording.
using PropertyFrameHandler = std::function<HRESULT(const PropertyFrame& frame, IUnknown* const* objects)>;
void SetPropertyFrameHandler(PropertyFrameHandler handler);
// The frames shown since the process started (or since the last Clear).
std::vector<PropertyFrame> PropertyFramesShown();
void ClearPropertyFramesShown();

}  // namespace platform::com
