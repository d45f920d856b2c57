/*
 * Fits decoded stereo to the mixer's rate and to the bound on length. A reader first limits its
 * source frames with max_source_frames, then hands the whole buffer to resample_to_mixer, which
 * checks the resulting length again before it allocates.
 */
#include "services/media/sound_convert.h"

int64_t mixer_frames_for(int64_t frames, int rate) {
  if (rate <= 0 || frames <= 0) return 0;
  return frames * mixer_rate / rate;
}

int64_t max_source_frames(int rate) {
  if (rate <= 0) return 0;
  return max_sound_frames * rate / mixer_rate;
}

bool resample_to_mixer(const std::vector<int16_t>& stereo, int rate, SoundBuffer& out) {
  out.samples.clear();
  int64_t in_frames = int64_t(stereo.size() / mixer_channels);
  if (rate == mixer_rate) {
    if (in_frames > max_sound_frames) return false;
    out.samples.assign(stereo.begin(), stereo.begin() + in_frames * mixer_channels);
    return true;
  }
  int64_t frames = mixer_frames_for(in_frames, rate);
  if (rate <= 0 || frames > max_sound_frames) return false;
  out.samples.resize(size_t(frames * mixer_channels));
  for (int64_t i = 0; i < frames; ++i) {
    // Position i * rate / mixer_rate in source frames, kept exact.
    int64_t at = i * rate;
    // At 22050, output frame 3 gives at = 66150: index 1 and fraction 22050, halfway between
    // source frames 1 and 2.
    int64_t index = at / mixer_rate;
    int64_t fraction = at % mixer_rate;
    // The last source frame has no successor, so it blends with itself instead of reading past the
    // buffer.
    int64_t next = index + 1 < in_frames ? index + 1 : index;
    for (int c = 0; c < mixer_channels; ++c) {
      int64_t a = stereo[size_t(index * mixer_channels + c)];
      int64_t b = stereo[size_t(next * mixer_channels + c)];
      out.samples[size_t(i * mixer_channels + c)] = int16_t(a + (b - a) * fraction / mixer_rate);
    }
  }
  return true;
}
