#pragma once
// The native side of the script classes AudioPlayer and AudioRecorder.
//
// A player holds at most one sound or one piece of music of the speaker
// (services/media/sound_kit.h) and acts on the channels of its kind: pausing,
// resuming and stopping reach every channel of the kind, while a starting
// play adds one channel. Its own channel is the first one the kit finds
// playing its data. The player keeps its script object pinned until it is
// disposed, so a sound that plays is not cut off by a collection.
//
// Members answer the message to raise, or an empty text.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/roots.h"
#include "services/media/sound_kit.h"

class AudioPlayer {
 public:
  // The speaker's fixed settings.
  static constexpr int speaker_rate = 44100;
  static constexpr int speaker_bits = 16;
  static constexpr int speaker_music_channels = 8;
  static constexpr int speaker_sound_channels = 64;

  AudioPlayer(nlv::VM* vm, nlv::value object);
  virtual ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  bool disposed() const { return disposed_; }
  // The path is resolved, in UTF-8; the script already knows it exists.
  std::string openFile(const std::string& path);
  std::string play();
  void pause();
  void stop();
  void loop(bool on);
  void seek(int percent);
  void dispose();

  bool playing();
  int position();
  int duration();

 private:
  // The kind held, or none.
  bool holds_sound() const { return sound_ != nullptr; }
  bool holds_music() const { return music_ != nullptr; }
  void release();
  // The channel of the player's data, or -1.
  int channel();
  sound_kind kind() const { return holds_music() ? sound_kind::music : sound_kind::sound; }

  nlv::pinned owner_;
  std::unique_ptr<KitMusic> music_;
  std::unique_ptr<KitSound> sound_;
  int channel_id_ = -1;
  bool paused_ = false;
  bool disposed_ = false;
};

// Records nothing: it accepts its calls as the device's recorder would.
class AudioRecorder {
 public:
  AudioRecorder(nlv::VM* vm, nlv::value object) : owner_(vm, object) {}
  virtual ~AudioRecorder() = default;

 private:
  nlv::pinned owner_;
};
