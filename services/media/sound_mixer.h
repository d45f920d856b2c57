#pragma once
// The mixer behind the speaker: a fixed set of sound channels, which play
// decoded sounds, and music channels, which render modules. render() runs
// on the audio thread: it never allocates and never calls scripts. Every
// other member is called on the script thread with the output locked (so
// render() is not running); the channel vectors are sized only by
// configure().
//
// The channels of a kind are summed and the sum clipped to 16 bits. A
// channel is free, playing, paused or ended (music that came to its end and
// whose module waits to be retired on the script thread). Positions and
// lengths are in milliseconds.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "services/media/sound_buffer.h"
#include "services/media/sound_music.h"

enum class sound_kind { sound, music };

class SoundMixer {
 public:
  // Frames mixed at a time; render() takes any count in steps of this.
  static constexpr int chunk_frames = 1024;
  // The most channels of a kind configure() makes.
  static constexpr int max_channels = 256;

  SoundMixer() = default;
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Frees every channel and makes the given numbers of channels.
  void configure(int music, int sound);
  int channelCount(sound_kind kind) const;

  // Fills interleaved stereo frames.
  void render(int16_t* out, int frames);

  // The new channel's id, or -1 when none is free. The data (and the
  // module) must stay until the channel is stopped.
  int startSound(const SoundBuffer* data, bool loop);
  int startMusic(const void* source, std::unique_ptr<ModuleStream> stream);

  // Every channel of the kind: pause and resume leave free channels alone;
  // stop frees them, paused or not.
  void pauseAll(sound_kind kind);
  void resumeAll(sound_kind kind);
  void stopAll(sound_kind kind);
  // Frees the channels that play the data (sound data or music source).
  void stopPlaying(sound_kind kind, const void* data);
  // The first playing or paused channel that plays the data; -1 for none.
  int find(sound_kind kind, const void* data) const;

  bool playing(sound_kind kind, int channel) const;
  int64_t position(sound_kind kind, int channel) const;
  int64_t length(sound_kind kind, int channel) const;
  // A position past the end is ignored.
  void setPosition(sound_kind kind, int channel, int64_t ms);

  // The modules of freed and ended music channels, for the caller to
  // destroy after unlocking.
  std::vector<std::unique_ptr<ModuleStream>> takeRetired();

 private:
  enum class state : uint8_t { free, playing, paused, ended };
  struct sound_channel {
    const SoundBuffer* data = nullptr;
    int64_t frame = 0;
    bool loop = false;
    state now = state::free;
  };
  struct music_channel {
    const void* source = nullptr;
    std::unique_ptr<ModuleStream> stream;
    state now = state::free;
  };

  bool valid(sound_kind kind, int channel) const;
  state& state_of(sound_kind kind, size_t channel);
  void retire(music_channel& channel);
  void mix_chunk(int16_t* out, int frames);

  std::vector<sound_channel> sounds_;
  std::vector<music_channel> music_;
  std::vector<std::unique_ptr<ModuleStream>> retired_;
  std::array<int32_t, chunk_frames * mixer_channels> sum_{};
  std::array<int16_t, chunk_frames * mixer_channels> rendered_{};
};
