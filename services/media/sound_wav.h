#pragma once
// The reader of RIFF/WAVE sound files: PCM of 8, 16, 24 or 32 bits and
// 32-bit floats, plain or in the extensible header, with one to eight
// channels (the first two play as left and right, one plays on both).
// Every size and count from the file is checked against the bytes present
// and the decoded-length bound before anything is allocated; a data chunk
// cut short plays the whole frames it still holds.
#include <cstdint>
#include <span>

#include "services/media/sound_buffer.h"

// Whether the bytes start as a RIFF/WAVE file does.
bool is_wav(std::span<const uint8_t> bytes);
sound_read read_wav(std::span<const uint8_t> bytes, SoundBuffer& out);
