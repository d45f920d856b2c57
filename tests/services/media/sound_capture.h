// An output for the speaker that plays nowhere: the test pulls the mixer's
// frames when it wants them, so the output is checked sample by sample.
#pragma once

#include <mutex>
#include <vector>

#include "services/media/sound_kit.h"

namespace services_testing {

class capture_sink final : public SoundSink {
 public:
  // The answer open() gives; a test sets it to make the speaker fail.
  explicit capture_sink(int open_answer = kit_answer::ok) : answer_(open_answer) {}

  int open(const platform::audio_format&, SoundMixer& mixer) override {
    if (answer_ == kit_answer::ok) mixer_ = &mixer;
    return answer_;
  }
  void close() override { mixer_ = nullptr; }
  void lock() override { lock_.lock(); }
  void unlock() override { lock_.unlock(); }

  // The next frames as interleaved stereo; silence while closed.
  std::vector<int16_t> pull(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    std::lock_guard<std::mutex> hold(lock_);
    if (mixer_) mixer_->render(out.data(), frames);
    return out;
  }

 private:
  int answer_;
  SoundMixer* mixer_ = nullptr;
  std::mutex lock_;
};

}  // namespace services_testing
