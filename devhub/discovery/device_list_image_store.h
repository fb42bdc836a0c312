// Keeps the current device list image and every older image a reader still
// holds. The client thread replaces the image while the core's update thread
// may be copying an older one; an image is freed only once it is neither
// current nor held, so a reader never sees freed memory.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/types/wintypes.h"

class CDeviceListImageStore {
public:
    using Image = std::unique_ptr<BYTE[]>;

    // Makes pImage current; the previous image is freed unless held. Returns
    // false (nothing changed, pImage freed) when memory ran out.
    bool Publish(Image pImage);
    // Drops the current image (freed unless held).
    void Clear();
    // The current image, held for the caller until Release; null if none.
    void* Acquire();
    // Gives back an image from Acquire. Unknown pointers are ignored.
    void Release(void* pImage);
    // The current image without holding it; for the owning thread.
    void* Current() const;

private:
    struct Entry {
        Image pImage;
        int nHolds = 0;
        bool bCurrent = false;
    };
    void RetireCurrentLocked();
    void DropUnusedLocked();

    mutable std::mutex m_mutex;
    std::vector<Entry> m_images;
    BYTE* m_pSharedMemory = nullptr;  // the current image, also in m_images
};
