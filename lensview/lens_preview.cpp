/*
 * Draws an attached camera's pictures into a window. Attach checks the window, the size and that
 * the camera offers IFrameSource, then detaches any earlier camera and registers as its consumer.
 * OnFrame runs on the streaming thread, copies the placement under the mutex and stretches the
 * picture into it. RemoveConsumer waits for a drawing in progress, so the destructor's Detach
 * keeps pictures from reaching a destroyed preview.
 */
#include "lensview/lens_preview.h"

#include <algorithm>

#include "platform/gdi/wingdi.h"

namespace lensview {
namespace {

// The largest rectangle of the picture's shape centred in area.
RECT Fitted(const RECT& area, LONG width, LONG height) {
    // For a 640 x 480 picture in a 640 x 360 area, height 480 is too tall, so it becomes 360 and
    // width becomes 480, centred at left 80: {80, 0, 560, 360}. The 64-bit products avoid
    // overflow.
    const LONG cx = area.right - area.left, cy = area.bottom - area.top;
    LONG fit_cx = cx, fit_cy = static_cast<LONG>(static_cast<long long>(cx) * height / width);
    if (fit_cy > cy) {
        fit_cy = cy;
        fit_cx = static_cast<LONG>(static_cast<long long>(cy) * width / height);
    }
    const LONG left = area.left + (cx - fit_cx) / 2, top = area.top + (cy - fit_cy) / 2;
    return {left, top, left + fit_cx, top + fit_cy};
}

}  // namespace

CLensPreview::~CLensPreview() { Detach(); }

void* CLensPreview::QueryInterfaceMore(REFIID riid) {
    return riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

// The first call gets S_OK and every later one S_FALSE, even when calls race.
HRESULT CLensPreview::Initialize() { return m_initialized.exchange(true) ? S_FALSE : S_OK; }

HRESULT CLensPreview::SetOption(LONG lOption) {
    if (lOption != kPreviewKeepAspect) return E_INVALIDARG;
    // The option cannot be turned off; OnFrame reads it for each picture.
    m_keep_aspect = true;
    return S_OK;
}

HRESULT CLensPreview::Attach(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, LONG lFlags, LONG lReserved,
                             ILensVideoDevice* pDevice) {
    if (!m_initialized) return E_UNEXPECTED;
    if (pDevice == nullptr) return E_POINTER;
    if (!IsWindow(hwnd) || cx <= 0 || cy <= 0 || lFlags != 0 || lReserved != 0) return E_INVALIDARG;
    ComPtr<IFrameSource> source;
    if (FAILED(pDevice->QueryInterface(IFrameSource::kIID, source.PutVoid())) || !source) return E_INVALIDARG;
    // Every check comes before Detach, so a failing Attach keeps the earlier camera attached.
    Detach();
    {
        std::lock_guard lock(m_mutex);
        m_placement = {hwnd, {x, y, x + cx, y + cy}};
    }
    m_source = std::move(source);
    m_source->AddConsumer(this);
    return S_OK;
}

void CLensPreview::Detach() {
    if (!m_source) return;
    m_source->RemoveConsumer(this);
    m_source.Reset();
}

void CLensPreview::OnFrame(const VIDEO_SAMPLE& sample) {
    Placement placement;
    {
        std::lock_guard lock(m_mutex);
        placement = m_placement;
    }
    // Only tightly packed 32-bit rows are drawn, as the bitmap header describes them: a picture
    // 640 pixels wide needs a stride of 2560.
    if (placement.hwnd == nullptr || sample.pixels == nullptr || sample.width <= 0 || sample.height <= 0 ||
        sample.stride != sample.width * 4)
        return;
    const RECT target = m_keep_aspect ? Fitted(placement.area, sample.width, sample.height) : placement.area;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = sample.width;
    info.bmiHeader.biHeight = -sample.height;  // the first row is the top one
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(placement.hwnd);
    if (dc == nullptr) return;  // the window has gone
    StretchDIBits(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, 0, 0,
                  sample.width, sample.height, sample.pixels, &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(placement.hwnd, dc);
}

}  // namespace lensview
