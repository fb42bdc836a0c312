// The speakerphone test's texts, word for word: people and scripts match them.
#pragma once

inline constexpr const char16_t* kSpeakerphoneInstructions =
    u"Press the\"Start\" Button and start speaking to the microphone for 15 seconds after you hear a beep. "
    u"The message will be played back to you after your are done recording.";
inline constexpr const char16_t* kStatusRecording = u"Recording is in progress";
inline constexpr const char16_t* kStatusPlayback = u"Playback is in progress.";
inline constexpr const char16_t* kStatusRecordFailed = u"Record failed.";
// Not among the original texts: a playback that cannot start or breaks off
// says so instead of claiming progress for ever.
inline constexpr const char16_t* kStatusPlaybackFailed = u"Playback failed.";
inline constexpr const char16_t* kStatusConnectionLost = u"Device connection was lost.";
inline constexpr const char16_t* kMsgSpeakerphoneTestComplete = u"The Speakerphone Test is complete.";
