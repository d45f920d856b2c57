#pragma once
// Brings decoded stereo frames of any rate a reader takes to the mixer's
// rate by linear interpolation, within the bound on decoded length.
#include <cstdint>
#include <vector>

#include "services/media/sound_buffer.h"

// The number of mixer frames that `frames` source frames at `rate` become.
int64_t mixer_frames_for(int64_t frames, int rate);
// The most source frames at `rate` that stay within max_sound_frames.
int64_t max_source_frames(int rate);

// Resamples interleaved stereo frames at `rate` into `out`; false (and out
// left empty) when the result would pass max_sound_frames.
bool resample_to_mixer(const std::vector<int16_t>& stereo, int rate, SoundBuffer& out);
