#pragma once
// The reader of Ogg Vorbis sound files, decoded whole at load time by the
// integer decoder from memory. The first link's channel count and rate
// hold for the file: decoding stops where a chained link changes them.
// Mono plays on both sides; of more channels the front left and right play.
#include <cstdint>
#include <span>

#include "services/media/sound_buffer.h"

// Whether the bytes start with an Ogg page.
bool is_ogg(std::span<const uint8_t> bytes);
sound_read read_ogg(std::span<const uint8_t> bytes, SoundBuffer& out);
