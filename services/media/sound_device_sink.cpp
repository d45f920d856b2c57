/*
 * Joins the mixer to the platform's audio output: open registers a static callback with the
 * mixer's address, the output pulls frames through it, and the platform's result becomes a kit
 * answer.
 */
#include "services/media/sound_device_sink.h"

#include <cstdio>

#include "host/shell_host.h"

namespace {

void warn_silent() {
  if (quorvin::Host* host = quorvin::Host::instance())
    host->logWarning("%s", silent_speaker_warning);
  else
    std::fprintf(stderr, "%s\n", silent_speaker_warning);
}

class device_sink final : public SoundSink {
 public:
  int open(const platform::audio_format& format, SoundMixer& mixer) override {
    int rc = output_.open(format, render, &mixer);
    // Silent opening still answers ok below, so the caller carries on as usual and the warning is
    // the one sign of it.
    if (rc == platform::AudioOutput::opened_silent) warn_silent();
    if (rc == platform::AudioOutput::opened || rc == platform::AudioOutput::opened_silent) return kit_answer::ok;
    return rc == platform::AudioOutput::unsupported_format ? kit_answer::format_unsupported : kit_answer::failed;
  }
  void close() override { output_.close(); }
  void lock() override { output_.lock(); }
  void unlock() override { output_.unlock(); }

 private:
  // The void pointer is the mixer given to open, which must therefore outlive the open output.
  static void render(void* mixer, int16_t* samples, int frames) {
    static_cast<SoundMixer*>(mixer)->render(samples, frames);
  }

  platform::AudioOutput output_;
};

}  // namespace

std::unique_ptr<SoundSink> make_device_sink() { return std::make_unique<device_sink>(); }
