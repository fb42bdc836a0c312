// Platform services that show a device's audio controls (the legacy mixer,
// the endpoint volume) hear here when the machine reports that one changed,
// so that each can tell its own clients. Observers run on the thread that
// changed the control, without the platform's locks held.
#pragma once

#include <functional>

#include "platform/machine/audio_machine.h"

namespace platform::machine {

using AudioControlObserver = std::function<void(DWORD devinst, AudioControl control)>;

// Returns a cookie for RemoveAudioControlObserver. Any thread.
int AddAudioControlObserver(AudioControlObserver observer);
void RemoveAudioControlObserver(int cookie);
// Called by the platform's machine events for each change the machine reports.
void NotifyAudioControlObservers(DWORD devinst, AudioControl control);

}  // namespace platform::machine
