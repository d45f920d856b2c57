/*
 * Passes script-side requests to one mixer and to the output that drains it. Loading touches
 * neither: it fills the caller's object with decoded samples or checked module bytes. Playing
 * gives the mixer pointers into that object, so release has to come before the object is destroyed
 * or moved. Calls on channels hold the output's lock through a scoped guard, while open and close
 * reshape the mixer when the output is not running.
 */
#include "services/media/sound_kit.h"

#include <span>

#include "platform/read_file.h"
#include "services/media/sound_device_sink.h"
#include "services/media/sound_ogg.h"
#include "services/media/sound_wav.h"

namespace {

constexpr int bits_per_sample = 16;

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

int answer_of(sound_read r) {
  switch (r) {
    case sound_read::ok:
      return kit_answer::ok;
    case sound_read::not_recognised:
      return kit_answer::unknown_data;
    case sound_read::failed:
      break;
  }
  return kit_answer::failed;
}

}  // namespace

class SoundKit::locked {
 public:
  explicit locked(SoundKit& kit) : kit_(kit) { kit_.sink_->lock(); }
  ~locked() {
    // The list belongs to the mixer, so it is swapped out before unlocking; the local vector then
    // outlives the unlock and destroys the modules at the closing brace.
    std::vector<std::unique_ptr<ModuleStream>> retired = kit_.mixer_.takeRetired();
    kit_.sink_->unlock();
    // The modules go here, with the audio thread free to run again.
  }
  locked(const locked&) = delete;
  locked& operator=(const locked&) = delete;

 private:
  SoundKit& kit_;
};

SoundKit& SoundKit::speaker() {
  static SoundKit kit;
  return kit;
}

SoundKit::SoundKit() : sink_(make_device_sink()) {}

SoundKit::~SoundKit() { close(); }

void SoundKit::useSink(std::unique_ptr<SoundSink> sink) {
  close();
  sink_ = sink ? std::move(sink) : make_device_sink();
}

int SoundKit::open(int rate, int bits, bool stereo, int musicChannels, int soundChannels) {
  if (open_) return kit_answer::already_open;
  // The mixer produces one format, so anything but 44100, 16 bits and stereo is refused instead of
  // converted.
  if (bits != bits_per_sample || !stereo || rate != mixer_rate) return kit_answer::format_unsupported;
  // The channels must exist before the output opens, because the device's thread may call render
  // as soon as it starts.
  mixer_.configure(musicChannels, soundChannels);
  int rc = sink_->open(platform::audio_format{rate, bits, mixer_channels}, mixer_);
  if (rc != kit_answer::ok) {
    // A failed open leaves zero channels, so a later play answers no_channel.
    mixer_.configure(0, 0);
    (void)mixer_.takeRetired();
    return rc;
  }
  open_ = true;
  return kit_answer::ok;
}

void SoundKit::close() {
  if (open_) {
    // The device's thread has stopped once close returns.
    sink_->close();
    open_ = false;
  }
  mixer_.configure(0, 0);
  (void)mixer_.takeRetired();
}

int SoundKit::load(KitSound& sound, const std::string& path) {
  // The old data goes even if the load then fails. No channel is stopped here, so an object that
  // is playing has to be released before it is loaded again.
  sound.data.reset();
  std::string file;
  if (readWholeFile(path, max_sound_file_bytes, file) != ReadStatus::ok) return kit_answer::failed;
  std::span<const uint8_t> bytes = bytes_of(file);
  auto data = std::make_unique<SoundBuffer>();
  // Bytes that are not WAV go to read_ogg, which also settles the unknown case: a text file gives
  // not_recognised and so -100, while a damaged WAV gives -3.
  sound_read r = is_wav(bytes) ? read_wav(bytes, *data) : read_ogg(bytes, *data);
  if (r == sound_read::ok) sound.data = std::move(data);
  return answer_of(r);
}

int SoundKit::load(KitMusic& music, const std::string& path) {
  music.bytes.clear();
  std::string file;
  if (readWholeFile(path, max_sound_file_bytes, file) != ReadStatus::ok) return kit_answer::failed;
  return answer_of(read_module(bytes_of(file), music.bytes));
}

void SoundKit::release(KitSound& sound) {
  if (sound.data) {
    // The inner scope ends the lock before the samples are freed; by then no channel points at
    // them.
    locked hold(*this);
    mixer_.stopPlaying(sound_kind::sound, sound.data.get());
  }
  sound.data.reset();
}

void SoundKit::release(KitMusic& music) {
  if (!music.bytes.empty()) {
    locked hold(*this);
    // Music is identified by the address of its byte vector, not by content, so two objects loaded
    // from one file stop independently.
    mixer_.stopPlaying(sound_kind::music, &music.bytes);
  }
  music.bytes = {};
}

int SoundKit::play(const KitSound& sound) {
  if (!sound.data) return kit_answer::no_channel;
  locked hold(*this);
  // The loop flag is copied into the channel: changing it on the object later affects the next
  // play, not this one. Ids are slot numbers and get reused, so an old id may come to mean another
  // sound.
  int channel = mixer_.startSound(sound.data.get(), sound.loop);
  return channel >= 0 ? channel : kit_answer::no_channel;
}

int SoundKit::play(const KitMusic& music) {
  // The module is made before locking, and goes unused if no channel is free.
  std::unique_ptr<ModuleStream> stream = ModuleStream::open(music.bytes, music.loop);
  if (!stream) return kit_answer::no_channel;
  int channel;
  {
    locked hold(*this);
    channel = mixer_.startMusic(&music.bytes, std::move(stream));
  }
  return channel >= 0 ? channel : kit_answer::no_channel;
}

void SoundKit::pauseAll(sound_kind kind) {
  locked hold(*this);
  mixer_.pauseAll(kind);
}

void SoundKit::resumeAll(sound_kind kind) {
  locked hold(*this);
  mixer_.resumeAll(kind);
}

void SoundKit::stopAll(sound_kind kind) {
  locked hold(*this);
  mixer_.stopAll(kind);
}

int SoundKit::channelOf(const KitSound& sound) {
  locked hold(*this);
  return mixer_.find(sound_kind::sound, sound.data.get());
}

int SoundKit::channelOf(const KitMusic& music) {
  // An unloaded music object still has a non-null address, which the mixer's null test would let
  // through.
  if (music.bytes.empty()) return -1;
  locked hold(*this);
  return mixer_.find(sound_kind::music, &music.bytes);
}

bool SoundKit::channelPlaying(sound_kind kind, int channel) {
  locked hold(*this);
  return mixer_.playing(kind, channel);
}

int64_t SoundKit::channelPosition(sound_kind kind, int channel) {
  locked hold(*this);
  return mixer_.position(kind, channel);
}

int64_t SoundKit::channelLength(sound_kind kind, int channel) {
  locked hold(*this);
  return mixer_.length(kind, channel);
}

void SoundKit::setChannelPosition(sound_kind kind, int channel, int64_t ms) {
  locked hold(*this);
  mixer_.setPosition(kind, channel, ms);
}
