/*
 * Builds the fixed catalogue of simulated device models once and answers lookups into it. Small
 * builders fill in the shared parts of each function kind: bus, setup class, service and interface
 * categories. BuildModels then lists each model with its USB identity, flags and functions.
 * DeviceModels keeps the list in a function-local static, so pointers returned by FindDeviceModel
 * stay valid for the rest of the process.
 */
#include "sim/machine/device_models.h"

#include "platform/setupapi/setupapi.h"

namespace sim {
namespace {

// Setup classes the functions are filed under; each builder below picks one for its kind.
constexpr GUID kImageClass = {0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};
constexpr GUID kMediaClass = {0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kKeyboardClass = {0x4D36E96B, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kHidClass = {0x745A17A0, 0x74D3, 0x11D0, {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};

// Interface lists shared by every function of a kind: the video and audio ones register under the
// "global" reference, the HID one with an empty reference.
const std::vector<InterfaceModel> kVideoInterfaces = {{KSCATEGORY_CAPTURE, "global"}, {KSCATEGORY_VIDEO, "global"}};
const std::vector<InterfaceModel> kAudioInterfaces = {
    {KSCATEGORY_CAPTURE, "global"}, {KSCATEGORY_RENDER, "global"}, {KSCATEGORY_AUDIO, "global"}};
const std::vector<InterfaceModel> kHidInterfaces = {{GUID_DEVINTERFACE_HID, ""}};

// description fills both the description and the friendly name, so it is copied rather than moved;
// the bus is always "USB" and the service "usbvideo".
FunctionModel Video(int mi, std::string description, std::string manufacturer, DriverKind driver) {
    return {"video", "USB", mi, kImageClass, "Image", description, std::move(manufacturer), "usbvideo",
            description, kVideoInterfaces, driver};
}

// The bus is a parameter because on-board audio sits on "HDAUDIO" rather than "USB"; description
// again doubles as the friendly name.
FunctionModel Audio(std::string bus, int mi, std::string description, std::string manufacturer,
                    std::string service, DriverKind driver) {
    return {"audio", std::move(bus), mi, kMediaClass, "MEDIA", description, std::move(manufacturer),
            std::move(service), description, kAudioInterfaces, driver};
}

// A HID top-level collection. The maker's devices report consumer controls
// (volume, mute, call keys); a keyboard is a keyboard.
FunctionModel ConsumerControl(int mi) {
    // No service is named, and the usage IDs follow the device's own hardware IDs.
    return {"hid", "HID", mi, kHidClass, "HIDClass", "HID-compliant consumer control device",
            "(Standard system devices)", "", "HID-compliant consumer control device", kHidInterfaces,
            DriverKind::kHid, {"HID_DEVICE_UP:000C_U:0001", "HID_DEVICE_SYSTEM_CONSUMER", "HID_DEVICE"}};
}

FunctionModel Keyboard() {
    // Interface number -1: this HID node carries no "MI_nn" in its instance ID.
    return {"hid", "HID", -1, kKeyboardClass, "Keyboard", "HID Keyboard Device", "(Standard keyboards)", "kbdhid",
            "HID Keyboard Device", kHidInterfaces, DriverKind::kHid,
            {"HID_DEVICE_SYSTEM_KEYBOARD", "HID_DEVICE_UP:0001_U:0006", "HID_DEVICE"}};
}

std::vector<DeviceModel> BuildModels() {
    std::vector<DeviceModel> models;
    // Fields run model, base name, summary, vid, pid, usb, maker, has_speaker, functions, and rev
    // keeps 0x0100; this camera is a USB maker device without a speaker, with its HID function on
    // interface 3.
    models.push_back({"mx7700-camera", "camera", "Auditron MX7700 camera: video capture + HID", 0x2F7A, 0x0B21,
                      true, true, false,
                      {Video(0, "Auditron MX7700 Camera", "Orvane", DriverKind::kMakerCamera), ConsumerControl(3)}});
    models.push_back({"mx7700-speakerphone", "speakerphone",
                      "Auditron MX7700 speakerphone: audio capture + audio render + HID", 0x2F7A, 0x0B22, true,
                      true, true,
                      {Audio("USB", 0, "Auditron MX7700 Speakerphone", "Orvane", "usbaudio",
                             DriverKind::kMakerAudio),
                       ConsumerControl(3)}});
    models.push_back({"webcam", "webcam", "another maker's built-in camera: video capture", 0x1E4E, 0x0110, true,
                      false, false, {Video(0, "Integrated Camera", "Generic USB Video", DriverKind::kGenericCamera)}});
    // usb is false, so this is an on-board function with no composite parent; its audio function
    // has interface number -1.
    models.push_back({"onboard-audio", "onboard-audio", "on-board audio: audio capture + audio render", 0x14F1,
                      0x5043, false, false, false,
                      {Audio("HDAUDIO", -1, "High Definition Audio Device", "Generic", "HdAudAddService",
                             DriverKind::kGenericAudio)}});
    models.push_back({"keyboard", "keyboard", "another maker's USB keyboard: HID", 0x1A2C, 0x0E24, true, false,
                      false, {Keyboard()}});
    return models;
}

}  // namespace

const std::vector<DeviceModel>& DeviceModels() {
    // Built on the first call only; C++ runs this initialisation once even with concurrent first
    // callers.
    static const std::vector<DeviceModel> models = BuildModels();
    return models;
}

const DeviceModel* FindDeviceModel(std::string_view model) {
    // Linear search by scenario name, in catalogue order; the first match wins and null means no
    // match.
    for (const DeviceModel& candidate : DeviceModels())
        if (candidate.model == model) return &candidate;
    return nullptr;
}

bool HasFunction(const DeviceModel& model, std::string_view function) {
    // Compares FunctionModel::name, so "audio" is true for the speakerphone model and false for
    // the camera models.
    for (const FunctionModel& candidate : model.functions)
        if (candidate.name == function) return true;
    return false;
}

}  // namespace sim
