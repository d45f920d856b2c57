#pragma once
// The desktop's sound output: one device opened in a fixed format that
// calls a render function on the audio library's own thread to fill each
// buffer. Only the audio subsystem is started and stopped here, so other
// parts of the program may use the same library for video.
//
// Where no device can be opened (no sound card, no sound server), the
// output opens silent: its own thread calls the render function at the
// device's pace and drops the frames, so what plays advances and ends as it
// would on a muted device. The sound system's library keeps its error
// lines to itself.
//
// The render function must not allocate, block for long or call scripts.
// lock() keeps it from running (and waits for a running call to end), so
// the caller may change what it reads.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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
  static constexpr int opened_silent = 1;
  static constexpr int unsupported_format = -1;

  AudioOutput() = default;
  ~AudioOutput() { close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default device, or the silent output without one, and starts
  // rendering. The format must be 16-bit with one or two channels and a
  // rate the library takes; the device converts to what the hardware wants.
  // An output that is open already answers as it opened.
  int open(const audio_format& format, render_fn render, void* user);
  void close();
  bool isOpen() const { return device_ != 0 || silent_.joinable(); }
  bool isSilent() const { return silent_.joinable(); }
  void lock();
  void unlock();

 private:
  static void callback(void* self, uint8_t* stream, int bytes);
  void open_silent(int rate);
  void render_silently(int rate);

  uint32_t device_ = 0;
  std::thread silent_;
  std::mutex render_lock_;  // the silent output's lock()
  std::mutex stop_lock_;
  std::condition_variable stop_wake_;
  bool stop_ = false;
  int channels_ = 2;
  render_fn render_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace platform
