// The devices of the video input category: kernel-streaming capture
// interfaces of devices that also offer a video interface, found through the
// device setup service as the framework's enumerator finds them.
#pragma once

#include <vector>

#include "platform/types/wstr.h"

namespace platform::dshow {

struct VideoInputDevice {
    wstring16 path;           // the capture interface's path ("DevicePath")
    wstring16 friendly_name;  // "FriendlyName" of its interface key, or the path when it has none
};

// Present devices in the setup service's order.
std::vector<VideoInputDevice> FindVideoInputDevices();

}  // namespace platform::dshow
