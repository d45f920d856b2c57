// Small sound files made by the tests: WAV files of any layout the reader
// takes (and damaged ones), and a ProTracker module of one short note.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace services_testing {

inline void put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
inline void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
inline void put16be(std::string& out, uint32_t v) {
  out += char((v >> 8) & 0xFF);
  out += char(v & 0xFF);
}

struct wav_layout {
  uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible (PCM inside)
  int channels = 1;
  int rate = 44100;
  int bits = 16;
};

// A chunk with its header, padded to an even length.
inline std::string chunk(const char* id, const std::string& body, uint32_t stated_size) {
  std::string out(id, 4);
  put32(out, stated_size);
  out += body;
  if (body.size() & 1) out += '\0';
  return out;
}
inline std::string chunk(const char* id, const std::string& body) { return chunk(id, body, uint32_t(body.size())); }

inline std::string fmt_body(const wav_layout& l) {
  std::string f;
  put16(f, l.tag);
  put16(f, uint32_t(l.channels));
  put32(f, uint32_t(l.rate));
  uint32_t align = uint32_t(l.channels * l.bits / 8);
  put32(f, uint32_t(l.rate) * align);
  put16(f, align);
  put16(f, uint32_t(l.bits));
  if (l.tag == 0xFFFE) {
    put16(f, 22);
    put16(f, uint32_t(l.bits));
    put32(f, 0);
    put16(f, 1);  // PCM subformat
    f += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return f;
}

inline std::string riff(const std::string& chunks) {
  std::string out = "RIFF";
  put32(out, uint32_t(4 + chunks.size()));
  return out + "WAVE" + chunks;
}

// One sample of 16-bit value v written in the layout's sample format.
inline void put_sample(std::string& out, const wav_layout& l, int16_t v) {
  switch (l.bits) {
    case 8:
      out += char((v >> 8) + 128);
      break;
    case 16:
      put16(out, uint16_t(v));
      break;
    case 24:
      out += '\0';
      put16(out, uint16_t(v));
      break;
    default:
      if (l.tag == 3) {
        float f = float(v) / 32767.0f;
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put32(out, bits);
      } else {
        put16(out, 0);
        put16(out, uint16_t(v));
      }
  }
}

// A WAV file of the frames (one value per channel per frame).
inline std::string wav_file(const wav_layout& l, const std::vector<std::vector<int16_t>>& frames) {
  std::string data;
  for (const auto& frame : frames)
    for (int16_t v : frame) put_sample(data, l, v);
  return riff(chunk("fmt ", fmt_body(l)) + chunk("data", data));
}

// Mono frames of a sine of the frequency at the rate, at the amplitude.
inline std::vector<std::vector<int16_t>> sine_frames(int count, double hz, int rate, double amplitude) {
  std::vector<std::vector<int16_t>> out;
  for (int i = 0; i < count; ++i)
    out.push_back({int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)))});
  return out;
}

// Mono frames all of one value.
inline std::vector<std::vector<int16_t>> constant_frames(int count, int16_t v) {
  return std::vector<std::vector<int16_t>>(size_t(count), {v});
}

// A four-channel ProTracker module: one 64-byte square-wave sample, one
// pattern whose first row plays it and whose fourth row breaks to the end
// of the song, so the music lasts four rows (480 ms at the default speed).
inline std::string mod_file() {
  std::string out(20, '\0');
  std::memcpy(out.data(), "qv test", 7);
  for (int s = 0; s < 31; ++s) {
    std::string header(22, '\0');
    if (s == 0) {
      put16be(header, 32);  // length in words
      header += char(0);    // finetune
      header += char(64);   // volume
      put16be(header, 0);   // repeat start
      put16be(header, 1);   // repeat length: none
    } else {
      put16be(header, 0);
      header += char(0);
      header += char(0);
      put16be(header, 0);
      put16be(header, 1);
    }
    out += header;
  }
  out += char(1);    // song length
  out += char(127);  // restart
  out += std::string(128, '\0');
  out += "M.K.";
  std::string pattern(64 * 4 * 4, '\0');
  // Row 0, channel 0: sample 1 at period 428.
  pattern[0] = char(0x00 | (428 >> 8));
  pattern[1] = char(428 & 0xFF);
  pattern[2] = char(0x10);
  // Row 3, channel 0: pattern break (D00).
  size_t row3 = 3 * 16;
  pattern[row3 + 2] = char(0x0D);
  out += pattern;
  for (int i = 0; i < 64; ++i) out += char(i < 32 ? 100 : -100);
  return out;
}

}  // namespace services_testing
