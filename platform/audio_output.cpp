#include "platform/audio_output.h"

#include <SDL.h>

namespace platform {

namespace {

constexpr int lowest_rate = 8000;
constexpr int highest_rate = 192000;
constexpr int buffer_frames = 1024;
constexpr int sample_bytes = 2;

}  // namespace

int AudioOutput::open(const audio_format& format, render_fn render, void* user) {
  if (device_) return opened;
  if (format.bits != 16 || (format.channels != 1 && format.channels != 2) || format.rate < lowest_rate ||
      format.rate > highest_rate || !render)
    return unsupported_format;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return no_device;
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = AUDIO_S16SYS;
  want.channels = uint8_t(format.channels);
  want.samples = buffer_frames;
  want.callback = callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  render_ = render;
  user_ = user;
  channels_ = format.channels;
  // No changes allowed: the library converts to the hardware's format, so
  // the callback always receives the format asked for.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return no_device;
  }
  device_ = id;
  SDL_PauseAudioDevice(id, 0);
  return opened;
}

void AudioOutput::close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::lock() {
  if (device_) SDL_LockAudioDevice(device_);
}

void AudioOutput::unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioOutput::callback(void* self, uint8_t* stream, int bytes) {
  auto* out = static_cast<AudioOutput*>(self);
  int frames = bytes / (sample_bytes * out->channels_);
  out->render_(out->user_, reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace platform
