#pragma once
// The sound kit the players talk to: the process's one speaker (the mixer
// and the output it feeds), the sound and music objects it loads, and the
// operations on channels, with the kit's answers. Every member runs on the
// script thread; changes to channels happen with the output locked, and
// anything the audio thread must not do (destroying modules, freeing data)
// happens after unlocking.
//
// Answers: 0 success; -2 the speaker is open already; -1 the output format
// is not supported; -100 the data is not a format of the object's kind;
// -1000 no free channel of the kind or no data to play; -3 any other
// failure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "services/media/sound_buffer.h"
#include "services/media/sound_mixer.h"

namespace kit_answer {
inline constexpr int ok = 0;
inline constexpr int format_unsupported = -1;
inline constexpr int already_open = -2;
inline constexpr int failed = -3;
inline constexpr int unknown_data = -100;
inline constexpr int no_channel = -1000;
}  // namespace kit_answer

// A sound: WAV or Ogg Vorbis, decoded whole. No data after a failed load.
struct KitSound {
  std::unique_ptr<SoundBuffer> data;
  bool loop = false;
};

// Music: a module file kept as loaded. Empty after a failed load.
struct KitMusic {
  std::vector<uint8_t> bytes;
  bool loop = false;
};

// Where the mixer's frames go: the desktop's audio device, or a capture
// that tests pull frames from.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Starts feeding from the mixer; an answer of the kit.
  virtual int open(const platform::audio_format& format, SoundMixer& mixer) = 0;
  virtual void close() = 0;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class SoundKit {
 public:
  // The process's speaker, made at first use and kept to the end.
  static SoundKit& speaker();

  // Replaces the output (the speaker closes first). Null: the audio device.
  void useSink(std::unique_ptr<SoundSink> sink);

  int open(int rate, int bits, bool stereo, int musicChannels, int soundChannels);
  void close();
  bool isOpen() const { return open_; }

  // Loading, from a file path in UTF-8. The kind is found from the bytes.
  static int load(KitSound& sound, const std::string& path);
  static int load(KitMusic& music, const std::string& path);
  // Stops the channels that play the object's data, then frees the data.
  void release(KitSound& sound);
  void release(KitMusic& music);

  // The new channel's id, or no_channel.
  int play(const KitSound& sound);
  int play(const KitMusic& music);

  void pauseAll(sound_kind kind);
  void resumeAll(sound_kind kind);
  void stopAll(sound_kind kind);

  // The channel that plays the object's data, or -1.
  int channelOf(const KitSound& sound);
  int channelOf(const KitMusic& music);
  bool channelPlaying(sound_kind kind, int channel);
  int64_t channelPosition(sound_kind kind, int channel);
  int64_t channelLength(sound_kind kind, int channel);
  void setChannelPosition(sound_kind kind, int channel, int64_t ms);

 private:
  SoundKit();
  ~SoundKit();
  // Locks the output for one change and retires modules afterwards.
  class locked;

  SoundMixer mixer_;
  std::unique_ptr<SoundSink> sink_;
  bool open_ = false;
};
