/*
 * Plays one sound or one piece of music through the speaker that all players share. openFile
 * chooses the loader by the file name's extension and replaces what was held; play then opens the
 * speaker and starts the data, or resumes it after a pause. Seeking and the playback queries first
 * look up the player's current channel, and without one they do nothing or answer false or 0.
 */
#include "services/media/audio_player.h"

#include <cstdio>

namespace {

SoundKit& kit() { return SoundKit::speaker(); }

// The format must take exactly one int. A text longer than 95 characters is cut to fit the buffer.
std::string numbered(const char* format, int code) {
  char text[96];
  std::snprintf(text, sizeof text, format, code);
  return text;
}

// The file name's extension from its last dot, lower-cased; empty without one.
std::string extension_of(const std::string& path) {
  // Searching for the slash too keeps dots in folder names out: "a.b/song" stops at the slash and
  // has no extension, while "a.b/Song.WAV" gives ".wav".
  size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return {};
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

constexpr int64_t percent_whole = 100;

}  // namespace

AudioPlayer::AudioPlayer(nlv::VM* vm, nlv::value object) : owner_(vm, object) {
  // The speaker exists from the first player on.
  (void)kit();
}

AudioPlayer::~AudioPlayer() { release(); }

void AudioPlayer::release() {
  // The kit is told while the data still exists, because it is handed a reference to it; the
  // resets below then free it.
  if (sound_) kit().release(*sound_);
  if (music_) kit().release(*music_);
  sound_.reset();
  music_.reset();
}

std::string AudioPlayer::openFile(const std::string& path) {
  // Without this, a play after opening a new file would take the resume branch and never start the
  // new data.
  paused_ = false;
  release();
  std::string ext = extension_of(path);
  if (ext == ".wav" || ext == ".ogg") {
    auto sound = std::make_unique<KitSound>();
    if (SoundKit::load(*sound, path) == kit_answer::unknown_data) return "Invalid file format!";
    sound_ = std::move(sound);
  } else if (ext == ".mod") {
    auto music = std::make_unique<KitMusic>();
    if (SoundKit::load(*music, path) == kit_answer::unknown_data) return "Invalid file format!";
    music_ = std::move(music);
  }
  return {};
}

std::string AudioPlayer::play() {
  if (paused_) {
    if (holds_sound() || holds_music()) kit().resumeAll(kind());
    return {};
  }
  int rc = kit().open(speaker_rate, speaker_bits, true, speaker_music_channels, speaker_sound_channels);
  // The speaker is shared, so finding it already open is as good as opening it.
  if (rc != kit_answer::ok && rc != kit_answer::already_open) {
    kit().close();
    if (rc == kit_answer::format_unsupported) return numbered("%d - Can not open speaker, output format not supported!", rc);
    return numbered("%d - Can not open speaker!", rc);
  }
  channel_id_ = -1;
  if (holds_sound()) {
    channel_id_ = kit().play(*sound_);
    if (channel_id_ == kit_answer::no_channel) return numbered("%d - Playing the sound failed!", channel_id_);
  } else if (holds_music()) {
    channel_id_ = kit().play(*music_);
    if (channel_id_ == kit_answer::no_channel) return numbered("%d - Playing the music failed!", channel_id_);
  }
  return {};
}

void AudioPlayer::pause() {
  if (holds_sound() || holds_music()) kit().pauseAll(kind());
  paused_ = true;
}

void AudioPlayer::stop() {
  if (holds_sound() || holds_music()) kit().stopAll(kind());
  paused_ = false;
}

// The flag is set on the data held now. openFile creates new data, so loop has to be called again
// after it.
void AudioPlayer::loop(bool on) {
  if (sound_) sound_->loop = on;
  if (music_) music_->loop = on;
}

int AudioPlayer::channel() {
  // The stored number only shows that a play has started. The channel itself is looked up anew
  // each time.
  if (channel_id_ < 0) return -1;
  if (sound_) return kit().channelOf(*sound_);
  if (music_) return kit().channelOf(*music_);
  return -1;
}

void AudioPlayer::seek(int percent) {
  int c = channel();
  if (c < 0) return;
  int64_t length = kit().channelLength(kind(), c);
  // Multiplying before dividing keeps the fraction: 25 percent of 8000 is 200000 / 100 = 2000,
  // whereas 25 / 100 would already be 0. The 64-bit type leaves room for the product.
  kit().setChannelPosition(kind(), c, int64_t(percent) * length / percent_whole);
}

void AudioPlayer::dispose() {
  release();
  disposed_ = true;
  // Unpinning comes last, because from then on the script object may be collected, and its
  // finalizer deletes this player.
  owner_.unpin();
}

bool AudioPlayer::playing() {
  int c = channel();
  return c >= 0 && kit().channelPlaying(kind(), c);
}

int AudioPlayer::position() {
  int c = channel();
  return c < 0 ? 0 : int(kit().channelPosition(kind(), c));
}

int AudioPlayer::duration() {
  int c = channel();
  return c < 0 ? 0 : int(kit().channelLength(kind(), c));
}
