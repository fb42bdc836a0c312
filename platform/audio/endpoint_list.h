// The machine's audio endpoints as the audio services and the wave devices
// see them, read from the device tree: a node with a KSCATEGORY_AUDIO
// interface has a render endpoint when it also has a KSCATEGORY_RENDER one
// and a capture endpoint when it also has a KSCATEGORY_CAPTURE one. Platform-
// internal; product code uses the enumerator and the wave functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/machine/audio_machine.h"

namespace platform::audio {

using machine::AudioFlow;

struct EndpointRecord {
    std::u16string id;
    AudioFlow flow = AudioFlow::kRender;
    DWORD devinst = 0;
    DWORD state = 0;                // DEVICE_STATE_ACTIVE or DEVICE_STATE_NOTPRESENT
    std::u16string device_name;     // the interface's friendly name: "Auditron MX7700 Speakerphone"
    std::u16string description;     // "Speakers" or "Microphone"
    std::u16string friendly_name;   // "Speakers (Auditron MX7700 Speakerphone)"
    std::u16string interface_path;  // the device's KSCATEGORY_AUDIO interface path
    bool usb = false;
};

// Every endpoint of the machine's tree, present or not: render endpoints,
// then capture endpoints, each in device order. Empty for a machine without
// sound. Any thread.
std::vector<EndpointRecord> ListAudioEndpoints();
// The endpoint with this ID (compared ignoring case).
std::optional<EndpointRecord> FindAudioEndpoint(std::u16string_view id);
// The stable ID of a device node's endpoint in one direction.
std::u16string EndpointIdFor(std::u16string_view instance_id, AudioFlow flow);

}  // namespace platform::audio
