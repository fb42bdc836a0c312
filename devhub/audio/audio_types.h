// The records and the event interface the audio parts of the library share:
// the description of one wave device, one block of samples, and the sink
// that hears of levels and of volume and mute changes.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/types/wintypes.h"

// One wave device, filled by the wave device enumeration and always passed
// and copied whole.
struct AudioDeviceInfo {
    DWORD dwReserved;         // 0
    WCHAR szName[256];        // the endpoint's friendly name, else the wave product name
    LONG lWaveIndex;          // the wave device number of its direction
    LONG lVendorId;           // from the interface path
    LONG lProductId;
    WCHAR szDevicePath[512];  // the device interface path, lower case
};

#pragma pack(push, 1)
// The format of one block: 18 bytes as the interface lays them out.
struct AudioSampleFormat {
    WORD wSize;               // 18
    BYTE bReserved[4];        // left unset
    WORD wBitsPerSample;      // 16
    WORD wSamples;            // samples in the block
    DWORD dwSequence;         // the block's number
    DWORD dwSampleRate;       // 16000
};
// One block of 16-bit signed mono samples, valid only during the call that
// receives it. Packed: read its pointers with the helpers below, which never
// load from a misaligned address.
struct AudioSample {
    BYTE bVersion;            // 1
    const AudioSampleFormat* pFormat;
    const void* pData;
};
#pragma pack(pop)
static_assert(sizeof(AudioSampleFormat) == 18);

inline const AudioSampleFormat* SampleFormatOf(const AudioSample* pSample) {
    const AudioSampleFormat* pFormat = nullptr;
    if (pSample != nullptr)
        std::memcpy(&pFormat, reinterpret_cast<const BYTE*>(pSample) + offsetof(AudioSample, pFormat), sizeof pFormat);
    return pFormat;
}

inline const void* SampleDataOf(const AudioSample* pSample) {
    const void* pData = nullptr;
    if (pSample != nullptr)
        std::memcpy(&pData, reinterpret_cast<const BYTE*>(pSample) + offsetof(AudioSample, pData), sizeof pData);
    return pData;
}

// A format's fields, copied out of the packed record.
struct SampleFormatFields {
    WORD wBitsPerSample = 0;
    WORD wSamples = 0;
    DWORD dwSequence = 0;
    DWORD dwSampleRate = 0;
};
inline SampleFormatFields FieldsOf(const AudioSampleFormat* pFormat) {
    SampleFormatFields fields;
    if (pFormat == nullptr) return fields;
    const BYTE* pBytes = reinterpret_cast<const BYTE*>(pFormat);
    std::memcpy(&fields.wBitsPerSample, pBytes + offsetof(AudioSampleFormat, wBitsPerSample), sizeof(WORD));
    std::memcpy(&fields.wSamples, pBytes + offsetof(AudioSampleFormat, wSamples), sizeof(WORD));
    std::memcpy(&fields.dwSequence, pBytes + offsetof(AudioSampleFormat, dwSequence), sizeof(DWORD));
    std::memcpy(&fields.dwSampleRate, pBytes + offsetof(AudioSampleFormat, dwSampleRate), sizeof(DWORD));
    return fields;
}

// Event codes of OnMediaStreamEvent.
constexpr LONG AUDIO_EVENT_MICROPHONE_LEVEL = 1;  // value1 the level; sample set
constexpr LONG AUDIO_EVENT_SPEAKER_LEVEL = 2;     // value1 the level; sample set
constexpr LONG AUDIO_EVENT_MICROPHONE_VOLUME = 3; // value1 previous, value2 new; no sample
constexpr LONG AUDIO_EVENT_MICROPHONE_MUTE = 4;
constexpr LONG AUDIO_EVENT_SPEAKER_VOLUME = 5;
constexpr LONG AUDIO_EVENT_SPEAKER_MUTE = 6;

// Control types of the controls, recorder and player.
constexpr LONG AUDIO_CONTROL_VOLUME = 1;
constexpr LONG AUDIO_CONTROL_MUTE = 2;

// Hears of levels and of volume and mute changes, on the thread that found
// them (a control's window thread, a recorder's or player's worker).
class IAudioMediaStreamEvent {
public:
    virtual LONG OnMediaStreamEvent(LONG lCode, const AudioSample* pSample, LONG lValue1, LONG lValue2,
                                    LONG lContext) = 0;

protected:
    ~IAudioMediaStreamEvent() = default;
};
