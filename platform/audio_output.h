#pragma once
// The desktop's sound output: one device opened in a fixed format that
// calls a render function on the audio library's own thread to fill each
// buffer. Only the audio subsystem is started and stopped here, so other
// parts of the program may use the same library for video.
//
// The render function must not allocate, block for long or call scripts.
// lock() keeps it from running (and waits for a running call to end), so
// the caller may change what it reads.
#include <cstdint>

namespace platform {

struct audio_format {
  int rate;      // frames per second
  int bits;      // per sample
  int channels;  // 1 or 2
};

class AudioOutput {
 public:
  // Fills `frames` frames of interleaved signed 16-bit samples.
  using render_fn = void (*)(void* user, int16_t* samples, int frames);

  static constexpr int opened = 0;
  static constexpr int unsupported_format = -1;
  static constexpr int no_device = -3;

  AudioOutput() = default;
  ~AudioOutput() { close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default device and starts rendering. The format must be
  // 16-bit with one or two channels and a rate the library takes; the
  // device converts to what the hardware wants.
  int open(const audio_format& format, render_fn render, void* user);
  void close();
  bool isOpen() const { return device_ != 0; }
  void lock();
  void unlock();

 private:
  static void callback(void* self, uint8_t* stream, int bytes);

  uint32_t device_ = 0;
  int channels_ = 2;
  render_fn render_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace platform
