// The mixer's work for one buffer of the audio device (1024 frames), as the
// audio thread does it: 64 looping sound channels, then the 8 music
// channels rendering a module each. A buffer lasts about 23 ms of sound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>

#include "services/media/sound_mixer.h"
#include "services/media/sound_music.h"

namespace {

constexpr int buffer_frames = 1024;

SoundBuffer noise(int frames) {
  SoundBuffer b;
  b.samples.resize(size_t(frames) * mixer_channels);
  uint32_t state = 1;
  for (int16_t& s : b.samples) {
    state = state * 1103515245u + 12345u;
    s = int16_t((state >> 16) & 0x3FFF);
  }
  return b;
}

// A four-channel module of one looping note on every channel.
std::vector<uint8_t> module_file() {
  std::string out(20, '\0');
  auto be16 = [&](int v) {
    out += char(v >> 8);
    out += char(v & 0xFF);
  };
  for (int s = 0; s < 31; ++s) {
    out += std::string(22, '\0');
    be16(s == 0 ? 512 : 0);
    out += char(0);
    out += char(s == 0 ? 64 : 0);
    be16(0);
    be16(s == 0 ? 512 : 1);
  }
  out += char(1);
  out += char(127);
  out += std::string(128, '\0');
  out += "M.K.";
  std::string pattern(1024, '\0');
  for (int ch = 0; ch < 4; ++ch) {
    pattern[size_t(ch * 4)] = char(0x01);
    pattern[size_t(ch * 4 + 1)] = char(0xAC - ch * 8);
    pattern[size_t(ch * 4 + 2)] = char(0x10);
  }
  out += pattern;
  for (int i = 0; i < 1024; ++i) out += char(int(100 * std::sin(i * 0.1)));
  return std::vector<uint8_t>(out.begin(), out.end());
}

void BM_MixSixtyFourSounds(benchmark::State& state) {
  SoundMixer mixer;
  mixer.configure(8, 64);
  SoundBuffer data = noise(44100);
  for (int i = 0; i < 64; ++i) mixer.startSound(&data, true);
  std::vector<int16_t> out(buffer_frames * mixer_channels);
  for (auto _ : state) {
    mixer.render(out.data(), buffer_frames);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixSixtyFourSounds);

void BM_MixEightModules(benchmark::State& state) {
  SoundMixer mixer;
  mixer.configure(8, 64);
  std::vector<uint8_t> file = module_file();
  for (int i = 0; i < 8; ++i) mixer.startMusic(&file, ModuleStream::open(file, true));
  std::vector<int16_t> out(buffer_frames * mixer_channels);
  for (auto _ : state) {
    mixer.render(out.data(), buffer_frames);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixEightModules);

}  // namespace
