// The desktop's sound output over the audio library, with its dummy
// driver where the test machine has no sound card: the formats it refuses,
// a device that renders on its own thread until it is closed, and the
// silent output that takes its place where no device opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio_output.h"

namespace {

// An empty file for a configuration path; removed at the end.
struct temp_config {
  temp_config() {
    char name[] = "/tmp/qv_audio_configXXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~temp_config() { std::remove(path.c_str()); }
  std::string path;
};

class AudioOutputTest : public ::testing::Test {
 protected:
  // Machines without sound (CI) play through the library's dummy driver;
  // a driver chosen by whoever runs the tests is left alone.
  AudioOutputTest() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

void count_calls(void* user, int16_t* samples, int frames) {
  for (int i = 0; i < frames * 2; ++i) samples[i] = 0;
  static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

// The open output's thread calls back again and again (waited for, bounded),
// never while the output is locked, and never after it is closed.
void expect_renders_until_closed(platform::AudioOutput& out, std::atomic<int>& calls) {
  for (int i = 0; i < 500 && calls.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(calls.load(), 2);
  out.lock();
  int held = calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(calls.load(), held);
  out.unlock();
  out.close();
  EXPECT_FALSE(out.isOpen());
  int after = calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(calls.load(), after);
}

TEST_F(AudioOutputTest, RefusesFormatsItCannotRender) {
  platform::AudioOutput out;
  std::atomic<int> calls{0};
  const platform::audio_format refused[] = {{44100, 8, 2}, {44100, 16, 3}, {44100, 16, 0}, {100, 16, 2}, {1000000, 16, 2}};
  for (const platform::audio_format& f : refused)
    EXPECT_EQ(out.open(f, count_calls, &calls), platform::AudioOutput::unsupported_format) << f.rate << " " << f.bits;
  EXPECT_EQ(out.open({44100, 16, 2}, nullptr, nullptr), platform::AudioOutput::unsupported_format);
  EXPECT_FALSE(out.isOpen());
}

TEST_F(AudioOutputTest, OpenDeviceRendersUntilClosedAndOpensAgain) {
  platform::AudioOutput out;
  std::atomic<int> calls{0};
  int rc = out.open({44100, 16, 2}, count_calls, &calls);
  if (rc == platform::AudioOutput::opened_silent) GTEST_SKIP() << "no audio driver at all";
  ASSERT_EQ(rc, platform::AudioOutput::opened);
  EXPECT_TRUE(out.isOpen());
  expect_renders_until_closed(out, calls);
  EXPECT_EQ(out.open({44100, 16, 2}, count_calls, &calls), platform::AudioOutput::opened);
}

// The driver named by SDL_AUDIODRIVER, forced for one test and put back.
class forced_driver {
 public:
  explicit forced_driver(const char* name) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved_ = old;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~forced_driver() { setenv("SDL_AUDIODRIVER", saved_.c_str(), 1); }

 private:
  std::string saved_ = "dummy";
};

TEST_F(AudioOutputTest, WithoutADeviceRendersSilentlyAtTheDevicesPace) {
  forced_driver none("no-such-driver");
  platform::AudioOutput out;
  std::atomic<int> calls{0};
  ASSERT_EQ(out.open({44100, 16, 2}, count_calls, &calls), platform::AudioOutput::opened_silent);
  EXPECT_TRUE(out.isOpen());
  EXPECT_TRUE(out.isSilent());
  EXPECT_EQ(out.open({44100, 16, 2}, count_calls, &calls), platform::AudioOutput::opened_silent);  // open already
  expect_renders_until_closed(out, calls);
}

// The sound system's library prints its own lines while a driver probes
// it; a configuration without any device makes it fail the same way on
// every machine.
TEST_F(AudioOutputTest, SoundSystemLibraryLinesStayOffTheTerminal) {
  temp_config empty;
  forced_driver alsa("alsa");
  setenv("ALSA_CONFIG_PATH", empty.path.c_str(), 1);
  platform::AudioOutput out;
  std::atomic<int> calls{0};
  testing::internal::CaptureStderr();
  int rc = out.open({44100, 16, 2}, count_calls, &calls);
  std::string err = testing::internal::GetCapturedStderr();
  unsetenv("ALSA_CONFIG_PATH");
  EXPECT_EQ(rc, platform::AudioOutput::opened_silent);
  EXPECT_EQ(err, "");
}

}  // namespace
