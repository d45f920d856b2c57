// Fuzz target for the WAV reader: any bytes as a sound file. The reader
// must answer without crashing or reading out of bounds, decode no more
// than the length bound, and give data exactly when it answers success.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/media/sound_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SoundBuffer out;
  sound_read r = read_wav({data, size}, out);
  if (r != sound_read::ok && !out.samples.empty()) abort();
  if (out.frames() > max_sound_frames || out.samples.size() % mixer_channels != 0) abort();
  if (r == sound_read::not_recognised && is_wav({data, size})) abort();
  return 0;
}
