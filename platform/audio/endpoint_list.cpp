/*
 * Builds endpoint records from the current machine's device tree and gives each endpoint an ID
 * derived from its device instance ID. ListAudioEndpoints walks all nodes once per direction.
 * RecordFor fills one record for each node that has both the audio interface and that direction's
 * interface. FindAudioEndpoint searches a freshly built list. The ID is a hash of the lowercased
 * instance ID, shaped as a GUID and put behind a direction prefix. So it comes out the same on
 * every listing, and instance IDs that differ only in case get the same ID.
 */
#include "platform/audio/endpoint_list.h"

#include <algorithm>

#include "platform/audio/mmdeviceapi.h"
#include "platform/machine/machine_backend.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/guid.h"
#include "platform/types/wstr.h"

namespace platform::audio {
namespace {

const machine::DeviceInterface* FindInterface(const machine::DeviceNode& node, const GUID& category) {
    // Returns the first interface in the category; any later ones in the same category are
    // ignored.
    for (const machine::DeviceInterface& interface : node.interfaces)
        if (interface.category == category) return &interface;
    return nullptr;
}

// FNV-1a over 16-bit code units: each unit is XORed in whole, not byte by byte, then multiplied by
// the 64-bit FNV prime. The seed takes the place of the offset basis.
std::uint64_t Fnv1a(std::u16string_view text, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (char16_t c : text) {
        hash ^= static_cast<std::uint64_t>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

EndpointRecord RecordFor(const machine::DeviceNode& node, const machine::DeviceInterface& audio, AudioFlow flow,
                         bool present) {
    EndpointRecord record;
    record.id = EndpointIdFor(node.instance_id, flow);
    record.flow = flow;
    record.devinst = node.devinst;
    record.state = present ? DEVICE_STATE_ACTIVE : DEVICE_STATE_NOTPRESENT;
    // Falls back to the node's description when the interface has no friendly name.
    record.device_name = audio.friendly_name.empty() ? node.description : audio.friendly_name;
    record.description = flow == AudioFlow::kRender ? u"Speakers" : u"Microphone";
    record.friendly_name = record.description + u" (" + record.device_name + u")";
    record.interface_path = audio.path;
    // substr(0, 4) clips to the string's length, so an instance ID shorter than four characters
    // simply compares unequal.
    record.usb = wstr_iequal(wstring16_view(node.instance_id).substr(0, 4), u"USB\\");
    return record;
}

}  // namespace

std::u16string EndpointIdFor(std::u16string_view instance_id, AudioFlow flow) {
    const std::u16string key = wstr_lower(instance_id);
    const std::uint64_t high = Fnv1a(key, 0xCBF29CE484222325ull);
    // Seeding the second pass from the first makes the low half depend on both passes over the
    // key.
    const std::uint64_t low = Fnv1a(key, high ^ 0x9E3779B97F4A7C15ull);
    GUID guid{};
    guid.Data1 = static_cast<std::uint32_t>(high >> 32);
    guid.Data2 = static_cast<std::uint16_t>(high >> 16);
    // Keeps the low 12 bits and sets the top nibble to 4, the RFC 4122 version-4 marker. For
    // example, high ending in 0xABCD gives Data3 0x4BCD.
    guid.Data3 = static_cast<std::uint16_t>((high & 0x0FFF) | 0x4000);
    // Data4 takes low's bytes most significant first: i = 0 takes bits 63..56 and i = 7 takes bits
    // 7..0.
    for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    const char16_t* prefix = flow == AudioFlow::kRender ? u"{0.0.0.00000000}." : u"{0.0.1.00000000}.";
    return prefix + wstr_lower(guid_format_wide(guid));
}

std::vector<EndpointRecord> ListAudioEndpoints() {
    std::vector<EndpointRecord> endpoints;
    // Returns empty at once for a machine without audio, before any tree is read.
    if (machine::CurrentMachine().Audio() == nullptr) return endpoints;
    const machine::MachineView view = machine::CurrentView();
    if (!view.tree) return endpoints;
    // Render records come first, then capture records, each in the tree's node order. A node with
    // both directions gets two records with different IDs.
    for (AudioFlow flow : {AudioFlow::kRender, AudioFlow::kCapture}) {
        const GUID& direction = flow == AudioFlow::kRender ? KSCATEGORY_RENDER : KSCATEGORY_CAPTURE;
        for (const machine::DeviceNode& node : view.tree->nodes()) {
            const machine::DeviceInterface* audio = FindInterface(node, KSCATEGORY_AUDIO);
            if (audio && FindInterface(node, direction))
                endpoints.push_back(RecordFor(node, *audio, flow, view.Present(node.devinst)));
        }
    }
    return endpoints;
}

std::optional<EndpointRecord> FindAudioEndpoint(std::u16string_view id) {
    for (EndpointRecord& record : ListAudioEndpoints())
        if (wstr_iequal(record.id, id)) return std::move(record);
    return std::nullopt;
}

}  // namespace platform::audio
