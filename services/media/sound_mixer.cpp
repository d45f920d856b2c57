/*
 * Mixes channels in fixed steps and manages their slots between two threads. The script side fills
 * a free slot, whose index is the channel's id; render then advances the playing ones. A sound
 * that ends frees its slot at once, but music is only marked ended, since its module must not be
 * destroyed on the audio thread. Stopping music or reusing an ended slot moves the module to a
 * retired list, which the caller takes while locked and destroys after unlocking.
 */
#include "services/media/sound_mixer.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t ms_per_second = 1000;

// Both conversions round down, so a round trip can lose a millisecond: 1 ms becomes 44 frames,
// which read back as 0 ms.
int64_t frames_to_ms(int64_t frames) { return frames * ms_per_second / mixer_rate; }
int64_t ms_to_frames(int64_t ms) { return ms * mixer_rate / ms_per_second; }

int16_t clip(int32_t v) {
  return int16_t(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

void SoundMixer::configure(int music, int sound) {
  stopAll(sound_kind::sound);
  // Stopping music before the vector is cleared moves the modules to the retired list; clear alone
  // would destroy them right here.
  stopAll(sound_kind::music);
  sounds_.clear();
  music_.clear();
  sounds_.resize(size_t(std::clamp(sound, 0, max_channels)));
  music_.resize(size_t(std::clamp(music, 0, max_channels)));
  // Retiring never allocates while the output is locked.
  retired_.reserve(music_.size());
}

int SoundMixer::channelCount(sound_kind kind) const {
  return int(kind == sound_kind::sound ? sounds_.size() : music_.size());
}

void SoundMixer::render(int16_t* out, int frames) {
  while (frames > 0) {
    // sum_ and rendered_ hold one chunk, so a request for 2500 frames is mixed as 1024, 1024 and
    // 452.
    int n = std::min(frames, chunk_frames);
    mix_chunk(out, n);
    out += n * mixer_channels;
    frames -= n;
  }
}

void SoundMixer::mix_chunk(int16_t* out, int frames) {
  const size_t samples = size_t(frames) * mixer_channels;
  // 32 bits are wide enough for the sum: 512 channels at the 16-bit extreme reach about 16.8
  // million. Clipping waits until everything is added, so loud channels of opposite sign can still
  // cancel.
  std::fill_n(sum_.begin(), samples, 0);
  for (sound_channel& c : sounds_) {
    if (c.now != state::playing) continue;
    const int64_t total = c.data->frames();
    size_t at = 0;
    // A pass runs to the end of the chunk or of the sound, whichever comes first. A looping sound
    // of 300 frames fills a 1024-frame chunk as 300, 300, 300 and 124, and resumes at frame 124. A
    // sound with no frames skips the loop and is freed below, even when set to repeat, so it
    // cannot spin here.
    while (at < samples && c.frame < total) {
      size_t n = std::min<size_t>(samples - at, size_t(total - c.frame) * mixer_channels);
      const int16_t* from = c.data->samples.data() + c.frame * mixer_channels;
      for (size_t i = 0; i < n; ++i) sum_[at + i] += from[i];
      at += n;
      c.frame += int64_t(n / mixer_channels);
      if (c.frame >= total && c.loop) c.frame = 0;
    }
    // The last frame played: the channel is free at once.
    if (c.frame >= total) c = sound_channel{};
  }
  for (music_channel& c : music_) {
    if (c.now != state::playing) continue;
    int got = c.stream->read(rendered_.data(), frames);
    // A negative count adds nothing, and a short one leaves the rest of the chunk to the other
    // channels.
    size_t n = size_t(std::max(got, 0)) * mixer_channels;
    for (size_t i = 0; i < n; ++i) sum_[i] += rendered_[i];
    // The module stays in its slot, because retiring is left to the script thread.
    if (got < frames) c.now = state::ended;
  }
  for (size_t i = 0; i < samples; ++i) out[i] = clip(sum_[i]);
}

int SoundMixer::startSound(const SoundBuffer* data, bool loop) {
  if (!data) return -1;
  for (size_t i = 0; i < sounds_.size(); ++i) {
    if (sounds_[i].now != state::free) continue;
    sounds_[i] = sound_channel{data, 0, loop, state::playing};
    return int(i);
  }
  return -1;
}

int SoundMixer::startMusic(const void* source, std::unique_ptr<ModuleStream> stream) {
  if (!source || !stream) return -1;
  for (size_t i = 0; i < music_.size(); ++i) {
    music_channel& c = music_[i];
    // Retiring empties an ended slot, so the next test finds it free and the new music can take
    // it.
    if (c.now == state::ended) retire(c);
    if (c.now != state::free) continue;
    c.source = source;
    c.stream = std::move(stream);
    c.now = state::playing;
    return int(i);
  }
  return -1;
}

SoundMixer::state& SoundMixer::state_of(sound_kind kind, size_t channel) {
  return kind == sound_kind::sound ? sounds_[channel].now : music_[channel].now;
}

void SoundMixer::pauseAll(sound_kind kind) {
  // Ended music is left as it is, so a later resume cannot start it again.
  for (size_t i = 0; i < size_t(channelCount(kind)); ++i)
    if (state& s = state_of(kind, i); s == state::playing) s = state::paused;
}

void SoundMixer::resumeAll(sound_kind kind) {
  for (size_t i = 0; i < size_t(channelCount(kind)); ++i)
    if (state& s = state_of(kind, i); s == state::paused) s = state::playing;
}

void SoundMixer::retire(music_channel& channel) {
  // A free channel has no module, so retiring it again adds nothing to the list.
  if (channel.stream) retired_.push_back(std::move(channel.stream));
  channel = music_channel{};
}

void SoundMixer::stopAll(sound_kind kind) {
  if (kind == sound_kind::sound) {
    for (sound_channel& c : sounds_) c = sound_channel{};
  } else {
    for (music_channel& c : music_) retire(c);
  }
}

void SoundMixer::stopPlaying(sound_kind kind, const void* data) {
  if (kind == sound_kind::sound) {
    for (sound_channel& c : sounds_)
      if (c.data == data) c = sound_channel{};
  } else {
    // Ended channels match too, so a module does not linger in its slot after the source it was
    // made from is released.
    for (music_channel& c : music_)
      if (c.source == data) retire(c);
  }
}

int SoundMixer::find(sound_kind kind, const void* data) const {
  if (!data) return -1;
  if (kind == sound_kind::sound) {
    for (size_t i = 0; i < sounds_.size(); ++i)
      if (sounds_[i].data == data && (sounds_[i].now == state::playing || sounds_[i].now == state::paused))
        return int(i);
  } else {
    // Ended music keeps its source pointer until it is retired, so the state has to be tested as
    // well.
    for (size_t i = 0; i < music_.size(); ++i)
      if (music_[i].source == data && (music_[i].now == state::playing || music_[i].now == state::paused))
        return int(i);
  }
  return -1;
}

bool SoundMixer::valid(sound_kind kind, int channel) const { return channel >= 0 && channel < channelCount(kind); }

bool SoundMixer::playing(sound_kind kind, int channel) const {
  if (!valid(kind, channel)) return false;
  return (kind == sound_kind::sound ? sounds_[size_t(channel)].now : music_[size_t(channel)].now) == state::playing;
}

int64_t SoundMixer::position(sound_kind kind, int channel) const {
  if (!valid(kind, channel)) return 0;
  if (kind == sound_kind::sound) {
    const sound_channel& c = sounds_[size_t(channel)];
    return c.data ? frames_to_ms(c.frame) : 0;
  }
  const music_channel& c = music_[size_t(channel)];
  // Ended music still answers from its module until it is retired, whereas a finished sound has
  // lost its data and reads as 0.
  return c.stream ? c.stream->position() : 0;
}

int64_t SoundMixer::length(sound_kind kind, int channel) const {
  if (!valid(kind, channel)) return 0;
  if (kind == sound_kind::sound) {
    const sound_channel& c = sounds_[size_t(channel)];
    return c.data ? frames_to_ms(c.data->frames()) : 0;
  }
  const music_channel& c = music_[size_t(channel)];
  return c.stream ? c.stream->length() : 0;
}

void SoundMixer::setPosition(sound_kind kind, int channel, int64_t ms) {
  if (!valid(kind, channel) || ms < 0) return;
  if (kind == sound_kind::sound) {
    sound_channel& c = sounds_[size_t(channel)];
    // Comparing in milliseconds first also keeps the multiplication in ms_to_frames within range
    // for a huge ms.
    if (!c.data || ms > frames_to_ms(c.data->frames())) return;
    c.frame = std::min(ms_to_frames(ms), c.data->frames());
    return;
  }
  music_channel& c = music_[size_t(channel)];
  if (c.stream) c.stream->setPosition(ms);
}

std::vector<std::unique_ptr<ModuleStream>> SoundMixer::takeRetired() {
  std::vector<std::unique_ptr<ModuleStream>> out;
  out.swap(retired_);
  // The swap leaves the list without storage, so room for one module per music channel is reserved
  // again for later retire calls.
  retired_.reserve(music_.size());
  return out;
}
