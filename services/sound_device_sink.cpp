/*
 * Adapts platform::AudioOutput to the SoundSink interface. open hands the mixer over as an untyped
 * pointer, which render casts back for each block of samples, so the mixer must outlive the open
 * output.
 */
#include "services/sound_device_sink.h"

namespace {

class device_sink final : public SoundSink {
 public:
  int open(const platform::audio_format& format, SoundMixer& mixer) override {
    int rc = output_.open(format, render, &mixer);
    if (rc == platform::AudioOutput::opened) return kit_answer::ok;
    // Any result other than opened or unsupported_format is answered as failed.
    return rc == platform::AudioOutput::unsupported_format ? kit_answer::format_unsupported : kit_answer::failed;
  }
  void close() override { output_.close(); }
  void lock() override { output_.lock(); }
  void unlock() override { output_.unlock(); }

 private:
  static void render(void* mixer, int16_t* samples, int frames) {
    static_cast<SoundMixer*>(mixer)->render(samples, frames);
  }

  platform::AudioOutput output_;
};

}  // namespace

std::unique_ptr<SoundSink> make_device_sink() { return std::make_unique<device_sink>(); }
