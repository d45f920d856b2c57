#pragma once
// The speaker's output on the desktop: the platform's audio device,
// rendering from the mixer on the device's thread.
#include <memory>

#include "services/sound_kit.h"

std::unique_ptr<SoundSink> make_device_sink();
