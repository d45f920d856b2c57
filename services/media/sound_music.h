#pragma once
// Module music (".mod" and the other tracker formats the module library
// reads): the file stays in memory as loaded, checked once by the library,
// and every channel that plays it renders from a module of its own, made
// and destroyed on the script's thread, rendered on the mixer's.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "services/media/sound_buffer.h"

struct openmpt_module;

// Keeps the bytes when the library reads them as a module.
sound_read read_module(std::span<const uint8_t> bytes, std::vector<uint8_t>& out);

class ModuleStream {
 public:
  // A module over the bytes (which must outlive it), repeating without end
  // when `loop` is set; null when the library refuses them.
  static std::unique_ptr<ModuleStream> open(const std::vector<uint8_t>& bytes, bool loop);
  ~ModuleStream();
  ModuleStream(const ModuleStream&) = delete;
  ModuleStream& operator=(const ModuleStream&) = delete;

  // Renders up to `frames` stereo frames at the mixer's rate; fewer at the
  // end of the music.
  int read(int16_t* stereo, int frames);
  // In milliseconds.
  int64_t position() const;
  int64_t length() const;
  // False when the position lies beyond the end (nothing changes then).
  bool setPosition(int64_t ms);

 private:
  explicit ModuleStream(openmpt_module* module) : module_(module) {}
  openmpt_module* module_;
};
