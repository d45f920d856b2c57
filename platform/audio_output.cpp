#include "platform/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <vector>

namespace platform {

namespace {

constexpr int lowest_rate = 8000;
constexpr int highest_rate = 192000;
constexpr int buffer_frames = 1024;
constexpr int sample_bytes = 2;

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its own error lines to standard error while the audio
// library probes it (a machine without a sound card prints a screenful).
// Its handler is set through the library the audio library loads, found at
// run time, so nothing links it: where it is missing there is nothing to
// quieten. The library stays loaded with the handler in place.
void quieten_alsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return false;
    using handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(ignore_alsa_error);
    return set_handler != nullptr;
  }();
  (void)done;
}

}  // namespace

int AudioOutput::open(const audio_format& format, render_fn render, void* user) {
  if (isOpen()) return isSilent() ? opened_silent : opened;
  if (format.bits != 16 || (format.channels != 1 && format.channels != 2) || format.rate < lowest_rate ||
      format.rate > highest_rate || !render)
    return unsupported_format;
  render_ = render;
  user_ = user;
  channels_ = format.channels;
  quieten_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_silent(format.rate);
    return opened_silent;
  }
  SDL_AudioSpec want{};
  want.freq = format.rate;
  want.format = AUDIO_S16SYS;
  want.channels = uint8_t(format.channels);
  want.samples = buffer_frames;
  want.callback = callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: the library converts to the hardware's format, so
  // the callback always receives the format asked for.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_silent(format.rate);
    return opened_silent;
  }
  device_ = id;
  SDL_PauseAudioDevice(id, 0);
  return opened;
}

void AudioOutput::close() {
  if (silent_.joinable()) {
    {
      std::lock_guard<std::mutex> hold(stop_lock_);
      stop_ = true;
    }
    stop_wake_.notify_all();
    silent_.join();
  }
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::lock() {
  if (device_) SDL_LockAudioDevice(device_);
  else if (silent_.joinable()) render_lock_.lock();
}

void AudioOutput::unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
  else if (silent_.joinable()) render_lock_.unlock();
}

void AudioOutput::open_silent(int rate) {
  stop_ = false;
  silent_ = std::thread([this, rate] { render_silently(rate); });
}

// One buffer per buffer's length of time, on a steady schedule, so what
// plays takes as long as it would on a device.
void AudioOutput::render_silently(int rate) {
  std::vector<int16_t> samples(size_t(buffer_frames) * size_t(channels_));
  const auto period = std::chrono::microseconds(int64_t(buffer_frames) * 1000000 / rate);
  auto next = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> stopping(stop_lock_);
  while (!stop_) {
    stopping.unlock();
    {
      std::lock_guard<std::mutex> hold(render_lock_);
      render_(user_, samples.data(), buffer_frames);
    }
    next += period;
    stopping.lock();
    stop_wake_.wait_until(stopping, next, [this] { return stop_; });
  }
}

void AudioOutput::callback(void* self, uint8_t* stream, int bytes) {
  auto* out = static_cast<AudioOutput*>(self);
  int frames = bytes / (sample_bytes * out->channels_);
  out->render_(out->user_, reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace platform
