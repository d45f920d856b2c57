// Fuzz target for our side of Ogg Vorbis loading: any bytes handed to the
// decoder through the memory source, decoded whole and brought to the
// mixer's format. No crash, no read outside the bytes, nothing past the
// length bound, data exactly on success.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/media/sound_ogg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SoundBuffer out;
  sound_read r = read_ogg({data, size}, out);
  if (r != sound_read::ok && !out.samples.empty()) abort();
  if (out.frames() > max_sound_frames || out.samples.size() % mixer_channels != 0) abort();
  return 0;
}
