// Fuzz target for our side of module music: any bytes checked as a module,
// then, when taken, played through the mixer's music channel for a short
// while with a seek, a pause and a stop. No crash, no read outside the
// bytes, and a refused file keeps nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "services/media/sound_mixer.h"
#include "services/media/sound_music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> kept;
  sound_read r = read_module({data, size}, kept);
  if (r != sound_read::ok) {
    if (!kept.empty()) abort();
    return 0;
  }
  static SoundMixer mixer;
  mixer.configure(2, 0);
  static int16_t out[SoundMixer::chunk_frames * 3 * mixer_channels];
  if (mixer.startMusic(&kept, ModuleStream::open(kept, size % 2 == 0)) < 0) return 0;
  mixer.render(out, SoundMixer::chunk_frames * 3);
  int64_t length = mixer.length(sound_kind::music, 0);
  mixer.setPosition(sound_kind::music, 0, length / 2);
  mixer.render(out, SoundMixer::chunk_frames);
  mixer.pauseAll(sound_kind::music);
  mixer.render(out, SoundMixer::chunk_frames);
  mixer.stopAll(sound_kind::music);
  mixer.takeRetired();
  return 0;
}
