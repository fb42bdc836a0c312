// A hidden top-level window whose messages reach an object, through a
// process-wide table of (window, object) pairs served by one shared window
// procedure. Taking a window out of the table waits for a message being
// handled on another thread, so once Destroy has returned the object is never
// called again and may go; the window itself is destroyed on its own thread
// (from another thread it is closed by a posted WM_CLOSE).
#pragma once

#include "platform/types/wintypes.h"

// How the window's class is registered: the style, and the brush of a system
// colour (its index, or -1 for none).
struct HiddenWindowClass {
    const WCHAR* pszName;
    UINT uStyle;
    int nBrushColour;
};

class Window {
public:
    Window() = default;
    // Destroys a window that is still there. Derived classes call Destroy in
    // their own destructor, before anything the handler uses goes.
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles one message of the window, on the window's thread.
    virtual LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;

    // Registers the class if no class of that name exists (the arrow cursor,
    // the process's module) and creates the window on the calling thread.
    bool Create(const HiddenWindowClass& windowClass, DWORD dwStyle, const WCHAR* pszTitle, int x, int y, int cx,
                int cy);
    void Destroy();
    HWND GetHwnd() const { return m_hWnd; }

    // The shared procedure: the table's object, or the default procedure.
    static LRESULT SharedWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

private:
    HWND m_hWnd = nullptr;
};
