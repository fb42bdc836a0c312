// The waveOut functions: capabilities, open and close, buffers, playing and
// the wave output volume.
#include <algorithm>
#include <cmath>

#include "platform/machine/machine_backend.h"
#include "platform/wave/open_handles.h"
#include "platform/wave/wave_device_table.h"
#include "platform/wave/wave_headers.h"
#include "platform/wave/wave_out_device.h"

namespace {

using platform::machine::AudioControl;
using platform::machine::AudioFlow;
using platform::wave::WaveOutDevice;

// Only handles registered through AddOpenHandle as a WaveOutDevice resolve; any other value yields
// null.
std::shared_ptr<WaveOutDevice> Find(HWAVEOUT hwo) { return platform::wave::FindOpenHandle<WaveOutDevice>(hwo); }

// The node whose volume a handle or device ID names.
DWORD VolumeNode(HWAVEOUT hwo) {
    // An open handle wins; otherwise the same value is tried as a device ID in the render table.
    if (std::shared_ptr<WaveOutDevice> device = Find(hwo)) return device->devinst();
    const auto device = platform::wave::ResolveWaveDevice(AudioFlow::kRender, reinterpret_cast<UINT_PTR>(hwo));
    // 0 means neither lookup matched, which callers report as MMSYSERR_INVALHANDLE.
    return device ? device->devinst : 0;
}

}  // namespace

MMRESULT waveOutGetDevCapsW(UINT_PTR uDeviceID, WAVEOUTCAPSW* pwoc, UINT cbwoc) {
    // A cbwoc smaller than the whole structure is rejected rather than partly filled.
    if (!pwoc || cbwoc < sizeof(WAVEOUTCAPSW)) return MMSYSERR_INVALPARAM;
    const std::optional<platform::wave::WaveDevice> device = platform::wave::ResolveWaveDevice(AudioFlow::kRender, uDeviceID);
    if (!device) return MMSYSERR_BADDEVICEID;
    platform::wave::FillCaps(*device, pwoc);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen) {
    // With WAVE_FORMAT_QUERY, phwo may be null because nothing is opened; pwfx is required either
    // way.
    if (!pwfx || (!phwo && !(fdwOpen & WAVE_FORMAT_QUERY))) return MMSYSERR_INVALPARAM;
    const std::optional<platform::wave::WaveDevice> device = platform::wave::ResolveWaveDevice(AudioFlow::kRender, uDeviceID);
    if (!device) return MMSYSERR_BADDEVICEID;
    // A query returns before the callback flags are checked, so a query passes with any callback
    // kind.
    if (fdwOpen & WAVE_FORMAT_QUERY) return platform::wave::QueryFormat(AudioFlow::kRender, device->devinst, *pwfx);
    platform::wave::WaveNotifier notifier;
    // Make accepts CALLBACK_NULL even though this mask does not list it.
    const DWORD kinds = CALLBACK_WINDOW | CALLBACK_THREAD | CALLBACK_FUNCTION | CALLBACK_EVENT;
    if (MMRESULT result = platform::wave::WaveNotifier::Make(fdwOpen, dwCallback, dwInstance, kinds, &notifier))
        return result;
    std::shared_ptr<WaveOutDevice> opened;
    if (MMRESULT result = WaveOutDevice::Open(device->devinst, device->number, *pwfx, notifier, &opened))
        return result;
    // The handle is registered and given to the render side before *phwo is returned, so no buffer
    // can be written before it is known, and every MM_WOM_DONE carries it.
    HANDLE handle = platform::wave::AddOpenHandle(opened);
    opened->SetHandle(handle);
    *phwo = static_cast<HWAVEOUT>(handle);
    // MM_WOM_OPEN goes out after *phwo is set, so a function callback can already use the handle.
    notifier.Notify(handle, MM_WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo) {
    std::shared_ptr<WaveOutDevice> device = Find(hwo);
    if (!device) return MMSYSERR_INVALHANDLE;
    // While buffers are queued, Close fails with WAVERR_STILLPLAYING, and the handle stays
    // registered and usable.
    if (MMRESULT result = device->Close()) return result;
    platform::wave::RemoveOpenHandle(hwo);
    // The handle is removed before notifying, so the handle carried by MM_WOM_CLOSE no longer
    // resolves.
    device->notifier().Notify(hwo, MM_WOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
    if (!Find(hwo)) return MMSYSERR_INVALHANDLE;
    return platform::wave::PrepareHeader(pwh, cbwh);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
    std::shared_ptr<WaveOutDevice> device = Find(hwo);
    if (!device) return MMSYSERR_INVALHANDLE;
    // A null pwh skips the queue check and is passed on to UnprepareHeader.
    if (pwh && device->IsQueued(pwh)) return WAVERR_STILLPLAYING;
    return platform::wave::UnprepareHeader(pwh, cbwh);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh) {
    std::shared_ptr<WaveOutDevice> device = Find(hwo);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (MMRESULT result = platform::wave::CheckQueueable(pwh, cbwh)) return result;
    // Refusing a header that is already queued keeps one header from appearing twice in the render
    // queue.
    if (device->IsQueued(pwh)) return WAVERR_STILLPLAYING;
    return device->Write(pwh);
}

MMRESULT waveOutReset(HWAVEOUT hwo) {
    std::shared_ptr<WaveOutDevice> device = Find(hwo);
    return device ? device->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutGetVolume(HWAVEOUT hwo, DWORD* pdwVolume) {
    if (!pdwVolume) return MMSYSERR_INVALPARAM;
    const DWORD devinst = VolumeNode(hwo);
    if (devinst == 0) return MMSYSERR_INVALHANDLE;
    platform::machine::AudioMachine* audio = platform::machine::CurrentMachine().Audio();
    const auto control = audio ? audio->ReadControl(devinst, AudioControl::kWaveVolume) : platform::machine::AudioControlState{};
    if (!control.present) return MMSYSERR_NODRIVER;
    // The control value is clamped to 0..1 and scaled to 16 bits. For example, 0.5 times 65535 is
    // 32767.5, which lround makes 32768 (0x8000), so both halves give 0x80008000.
    const DWORD level = static_cast<DWORD>(std::lround(std::clamp(control.value, 0.0, 1.0) * 0xFFFF));
    *pdwVolume = level | (level << 16);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume) {
    const DWORD devinst = VolumeNode(hwo);
    if (devinst == 0) return MMSYSERR_INVALHANDLE;
    platform::machine::AudioMachine* audio = platform::machine::CurrentMachine().Audio();
    // The node has one wave volume, so the louder channel sets it: 0x4000FFFF gives a level of
    // 0xFFFF, which is written as 1.0.
    const DWORD level = std::max(dwVolume & 0xFFFF, dwVolume >> 16);
    // No machine audio and a failed write both map to MMSYSERR_NODRIVER.
    if (!audio || audio->WriteControl(devinst, AudioControl::kWaveVolume, double(level) / 0xFFFF) != ERROR_SUCCESS)
        return MMSYSERR_NODRIVER;
    return MMSYSERR_NOERROR;
}
