/*
 * Builds a set of the present device instances for one interface category by walking the
 * platform's device list, and classifies a streaming interface by which of the video and audio
 * sets holds its device instance. The audio test runs after the video test, so a device in both
 * sets is typed as audio.
 */
#include "devhub/discovery/category_sets.h"

#include <new>

#include "devhub/discovery/explorer_device_types.h"

bool BuildCategorySet(const GUID& category, std::unordered_set<DEVINST>* pSet) {
    pSet->clear();
    HDEVINFO hDevInfo = SetupDiGetClassDevsW(&category, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (hDevInfo == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA data{};
        data.cbSize = sizeof(data);
        if (!SetupDiEnumDeviceInfo(hDevInfo, index, &data)) {
            // Only ERROR_NO_MORE_ITEMS ends the walk as success; any other failure returns false,
            // leaving whatever instances were already added in the set.
            ok = GetLastError() == ERROR_NO_MORE_ITEMS;
            break;
        }
        try {
            pSet->insert(data.DevInst);
        } catch (const std::bad_alloc&) {
            ok = false;
            break;
        }
    }
    SetupDiDestroyDeviceInfoList(hDevInfo);
    return ok;
}

LONG ClassifyStreamingInterface(const CategorySets& categories, DEVINST dnDevInst, bool bRender) {
    LONG lType = RKDM_DEV_TYPE_UNKNOWN;
    if (categories.video.contains(dnDevInst))
        lType = bRender ? RKDM_DEV_TYPE_VIDEO_RENDER : RKDM_DEV_TYPE_VIDEO_CAPTURE;
    if (categories.audio.contains(dnDevInst))
        lType = bRender ? RKDM_DEV_TYPE_AUDIO_RENDER : RKDM_DEV_TYPE_AUDIO_CAPTURE;
    return lType;
}
