/*
 * Wraps libopenmpt for the loader and the mixer. read_module parses the bytes once as a test and
 * discards the result; ModuleStream::open parses them again for each playback, so channels keep
 * separate positions.
 */
#include "services/media/sound_music.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>

namespace {

constexpr double ms_per_second = 1000.0;
// A duration the library cannot give (or gives absurdly) reads as this.
constexpr double longest_ms = 2147483647.0;

// The library logs to standard error by default; the program keeps quiet.
openmpt_module* create(std::span<const uint8_t> bytes) {
  return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                            openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
}

int64_t whole_ms(double seconds) {
  double ms = seconds * ms_per_second;
  // The negated test also turns NaN into 0. Infinity is capped below, since converting an
  // out-of-range double to an integer is undefined.
  if (!(ms >= 0)) return 0;
  return int64_t(std::min(ms, longest_ms));
}

}  // namespace

sound_read read_module(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
  out.clear();
  openmpt_module* module = create(bytes);
  // The library's refusal does not tell a damaged module from another kind of file, so both read
  // as not_recognised.
  if (!module) return sound_read::not_recognised;
  openmpt_module_destroy(module);
  out.assign(bytes.begin(), bytes.end());
  return sound_read::ok;
}

std::unique_ptr<ModuleStream> ModuleStream::open(const std::vector<uint8_t>& bytes, bool loop) {
  if (bytes.empty()) return nullptr;
  openmpt_module* module = create(bytes);
  if (!module) return nullptr;
  openmpt_module_set_repeat_count(module, loop ? -1 : 0);
  // Until the ModuleStream exists nothing owns the module, so a failed allocation has to destroy
  // it here.
  try {
    return std::unique_ptr<ModuleStream>(new ModuleStream(module));
  } catch (...) {
    openmpt_module_destroy(module);
    throw;
  }
}

ModuleStream::~ModuleStream() { openmpt_module_destroy(module_); }

int ModuleStream::read(int16_t* stereo, int frames) {
  if (frames <= 0) return 0;
  // The mixer takes a count below the request as the end of the music.
  return int(openmpt_module_read_interleaved_stereo(module_, mixer_rate, size_t(frames), stereo));
}

int64_t ModuleStream::position() const { return whole_ms(openmpt_module_get_position_seconds(module_)); }

int64_t ModuleStream::length() const { return whole_ms(openmpt_module_get_duration_seconds(module_)); }

bool ModuleStream::setPosition(int64_t ms) {
  if (ms < 0 || ms > length()) return false;
  openmpt_module_set_position_seconds(module_, double(ms) / ms_per_second);
  return true;
}
