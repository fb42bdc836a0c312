// The waveIn functions: capabilities, open and close, buffers and the
// recording itself.
#include "platform/wave/open_handles.h"
#include "platform/wave/wave_device_table.h"
#include "platform/wave/wave_headers.h"
#include "platform/wave/wave_in_device.h"

namespace {

using platform::machine::AudioFlow;
using platform::wave::WaveInDevice;

// Every caller answers a null result with MMSYSERR_INVALHANDLE.
std::shared_ptr<WaveInDevice> Find(HWAVEIN hwi) { return platform::wave::FindOpenHandle<WaveInDevice>(hwi); }

}  // namespace

MMRESULT waveInGetDevCapsW(UINT_PTR uDeviceID, WAVEINCAPSW* pwic, UINT cbwic) {
    if (!pwic || cbwic < sizeof(WAVEINCAPSW)) return MMSYSERR_INVALPARAM;
    const std::optional<platform::wave::WaveDevice> device = platform::wave::ResolveWaveDevice(AudioFlow::kCapture, uDeviceID);
    if (!device) return MMSYSERR_BADDEVICEID;
    platform::wave::FillCaps(*device, pwic);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInOpen(HWAVEIN* phwi, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen) {
    // A null handle pointer is allowed only for a format query, which opens nothing.
    if (!pwfx || (!phwi && !(fdwOpen & WAVE_FORMAT_QUERY))) return MMSYSERR_INVALPARAM;
    const std::optional<platform::wave::WaveDevice> device =
        platform::wave::ResolveWaveDevice(AudioFlow::kCapture, uDeviceID);
    if (!device) return MMSYSERR_BADDEVICEID;
    // Queries return here, before any notifier or stream exists.
    if (fdwOpen & WAVE_FORMAT_QUERY) return platform::wave::QueryFormat(AudioFlow::kCapture, device->devinst, *pwfx);
    platform::wave::WaveNotifier notifier;
    const DWORD kinds = CALLBACK_WINDOW | CALLBACK_THREAD | CALLBACK_FUNCTION | CALLBACK_EVENT;
    // Any nonzero result from building the notifier is returned as it stands.
    if (MMRESULT result = platform::wave::WaveNotifier::Make(fdwOpen, dwCallback, dwInstance, kinds, &notifier))
        return result;
    std::shared_ptr<WaveInDevice> opened;
    if (MMRESULT result = WaveInDevice::Open(device->devinst, device->number, *pwfx, notifier, &opened)) return result;
    // The handle exists only once the device is registered. SetHandle follows so buffer notices
    // carry it; before that they would carry null.
    HANDLE handle = platform::wave::AddOpenHandle(opened);
    opened->SetHandle(handle);
    *phwi = static_cast<HWAVEIN>(handle);
    // Sent after *phwi is set, so a callback can already match the handle.
    notifier.Notify(handle, MM_WIM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN hwi) {
    std::shared_ptr<WaveInDevice> device = Find(hwi);
    if (!device) return MMSYSERR_INVALHANDLE;
    // A refused close, such as one with buffers still queued, leaves the handle registered so the
    // caller can reset and close again.
    if (MMRESULT result = device->Close()) return result;
    platform::wave::RemoveOpenHandle(hwi);
    // The device's own notifier is used because the handle is no longer in the table.
    device->notifier().Notify(hwi, MM_WIM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh) {
    if (!Find(hwi)) return MMSYSERR_INVALHANDLE;
    return platform::wave::PrepareHeader(pwh, cbwh);
}

MMRESULT waveInUnprepareHeader(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh) {
    std::shared_ptr<WaveInDevice> device = Find(hwi);
    if (!device) return MMSYSERR_INVALHANDLE;
    // A null header skips this check and is refused by UnprepareHeader.
    if (pwh && device->IsQueued(pwh)) return WAVERR_STILLPLAYING;
    return platform::wave::UnprepareHeader(pwh, cbwh);
}

MMRESULT waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh) {
    std::shared_ptr<WaveInDevice> device = Find(hwi);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (MMRESULT result = platform::wave::CheckQueueable(pwh, cbwh)) return result;
    // Checked after CheckQueueable, so a header that is both unprepared and queued reports
    // WAVERR_UNPREPARED first.
    if (device->IsQueued(pwh)) return WAVERR_STILLPLAYING;
    return device->AddBuffer(pwh);
}

MMRESULT waveInStart(HWAVEIN hwi) {
    std::shared_ptr<WaveInDevice> device = Find(hwi);
    return device ? device->Start() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInStop(HWAVEIN hwi) {
    std::shared_ptr<WaveInDevice> device = Find(hwi);
    return device ? device->Stop() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInReset(HWAVEIN hwi) {
    std::shared_ptr<WaveInDevice> device = Find(hwi);
    return device ? device->Reset() : MMSYSERR_INVALHANDLE;
}
