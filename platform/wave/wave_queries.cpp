// waveIn/waveOut device counts and the driver queries.
#include "platform/wave/mmsystem.h"
#include "platform/wave/open_handles.h"
#include "platform/wave/wave_device_table.h"

namespace {

using platform::machine::AudioFlow;
using platform::wave::WaveDevice;

// The size in bytes of a string with its terminator.
ULONG BytesOf(const std::u16string& text) { return static_cast<ULONG>((text.size() + 1) * sizeof(char16_t)); }

// Writes the string's byte count, terminator included, to the ULONG that dw1 points at: 5
// characters give 12 bytes.
MMRESULT AnswerSize(const std::u16string& text, DWORD_PTR dw1) {
    auto* size = reinterpret_cast<ULONG*>(dw1);
    if (!size) return MMSYSERR_INVALPARAM;
    *size = BytesOf(text);
    return MMSYSERR_NOERROR;
}

// dw2 is the buffer size in bytes; a buffer too small for the text and its terminator gets
// MMSYSERR_INVALPARAM, and nothing is written.
MMRESULT AnswerString(const std::u16string& text, DWORD_PTR dw1, DWORD_PTR dw2) {
    auto* buffer = reinterpret_cast<char16_t*>(dw1);
    if (!buffer || dw2 < BytesOf(text)) return MMSYSERR_INVALPARAM;
    text.copy(buffer, text.size());
    buffer[text.size()] = u'\0';
    return MMSYSERR_NOERROR;
}

MMRESULT Message(AudioFlow flow, UINT_PTR id, UINT message, DWORD_PTR dw1, DWORD_PTR dw2) {
    const std::optional<WaveDevice> device = platform::wave::ResolveWaveDevice(flow, id);
    // A failed lookup is reported by what the value looks like: a value of handle form gives
    // INVALHANDLE, any other gives BADDEVICEID.
    if (!device) return platform::wave::IsHandleValue(id) ? MMSYSERR_INVALHANDLE : MMSYSERR_BADDEVICEID;
    switch (message) {
    case DRV_QUERYFUNCTIONINSTANCEIDSIZE: return AnswerSize(device->endpoint_id, dw1);
    case DRV_QUERYFUNCTIONINSTANCEID: return AnswerString(device->endpoint_id, dw1, dw2);
    case DRV_QUERYDEVICEINTERFACESIZE: return AnswerSize(device->interface_path, dw1);
    case DRV_QUERYDEVICEINTERFACE: return AnswerString(device->interface_path, dw1, dw2);
    // Any other driver message is refused.
    default: return MMSYSERR_NOTSUPPORTED;
    }
}

}  // namespace

// The count is read from the device table afresh on each call.
UINT waveInGetNumDevs() { return static_cast<UINT>(platform::wave::WaveDevices(AudioFlow::kCapture).size()); }

UINT waveOutGetNumDevs() { return static_cast<UINT>(platform::wave::WaveDevices(AudioFlow::kRender).size()); }

MMRESULT waveInMessage(HWAVEIN hwi, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) {
    return Message(AudioFlow::kCapture, reinterpret_cast<UINT_PTR>(hwi), uMsg, dw1, dw2);
}

MMRESULT waveOutMessage(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2) {
    return Message(AudioFlow::kRender, reinterpret_cast<UINT_PTR>(hwo), uMsg, dw1, dw2);
}
