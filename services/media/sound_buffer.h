#pragma once
// Decoded sound as the mixer plays it: interleaved signed 16-bit stereo
// frames at the mixer's rate, and the bounds every sound reader keeps to.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int mixer_rate = 44100;
inline constexpr int mixer_channels = 2;
// The longest sound a file may decode to, ten minutes: past that a load
// fails instead of allocating more.
inline constexpr int64_t max_sound_frames = int64_t(mixer_rate) * 60 * 10;
// The largest sound or music file read into memory.
inline constexpr size_t max_sound_file_bytes = size_t(64) << 20;
// Source rates a reader takes.
inline constexpr int lowest_source_rate = 1000;
inline constexpr int highest_source_rate = 384000;

struct SoundBuffer {
  std::vector<int16_t> samples;  // left, right, left, right, ...
  int64_t frames() const { return int64_t(samples.size() / mixer_channels); }
};

// What a reader made of a file's bytes.
enum class sound_read {
  ok,
  not_recognised,  // neither of the reader's formats
  failed,          // the format, but damaged, unsupported or too long
};
