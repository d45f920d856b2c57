#pragma once
// The speaker's output on the desktop: the platform's audio device,
// rendering from the mixer on the device's thread. Without a device the
// speaker plays silently, as a muted phone does, and the host's log gets
// one warning line for each time the speaker opens so.
#include <memory>

#include "services/media/sound_kit.h"

// The warning logged when the speaker opens without a device.
inline constexpr char silent_speaker_warning[] = "No sound device could be opened: sounds play silently";

std::unique_ptr<SoundSink> make_device_sink();
