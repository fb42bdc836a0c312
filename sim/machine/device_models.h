// The catalogue of device models a scenario can name ("mx7700-camera",
// "webcam", ...): what functions each has, their classes, texts, interface
// categories and drivers. World turns a model plus a scenario line into
// device nodes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types/wintypes.h"

namespace sim {

// The interface class of the maker's noise-cancellation control.
inline constexpr GUID kNoiseCancellationInterface = {
    0x01083072, 0xDBF5, 0x4EDC, {0x8E, 0xF6, 0x9B, 0xFE, 0x8F, 0x10, 0x91, 0xE1}};

// Which simulated driver answers the kernel-streaming requests of a function.
enum class DriverKind { kMakerCamera, kMakerAudio, kGenericCamera, kGenericAudio, kHid };

struct InterfaceModel {
    GUID category;
    const char* reference;  // the path's tail after the class ("global"), empty for none
};

// One function (child device node) of a device.
struct FunctionModel {
    std::string name;  // "video", "audio" or "hid": the scope of function settings
    std::string bus;   // instance-ID prefix: "USB", "HID" or "HDAUDIO"
    int interface_number = -1;  // the USB "MI_nn", -1 for none
    GUID setup_class;
    std::string class_name;
    std::string description;
    std::string manufacturer;
    std::string service;
    std::string friendly_name;  // "FriendlyName" of its interface keys
    std::vector<InterfaceModel> interfaces;
    DriverKind driver;
    std::vector<std::string> usage_ids = {};  // HID only: the usage-page hardware IDs after the device IDs
};

struct DeviceModel {
    std::string model;      // the name scenarios use
    std::string base_name;  // default instance name: "camera", "camera2", ...
    std::string summary;    // one line for "devices" and the README
    WORD vid = 0;
    WORD pid = 0;
    bool usb = true;    // a USB device with a composite parent; else an on-board function
    bool maker = false;  // gets the maker's installer values
    bool has_speaker = false;  // accepts speaker=no
    std::vector<FunctionModel> functions;
    WORD rev = 0x0100;  // bcdDevice
};

const DeviceModel* FindDeviceModel(std::string_view model);
const std::vector<DeviceModel>& DeviceModels();

bool HasFunction(const DeviceModel& model, std::string_view function);

}  // namespace sim
