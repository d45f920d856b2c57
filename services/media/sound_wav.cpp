/*
 * Reads RIFF/WAVE sound in two stages. The first walks the chunks and keeps the first format and
 * the first data chunk, in either order; the second converts the first two channels of each frame
 * to 16-bit stereo and resamples them. Chunk sizes come from the file, so they are held to the
 * bytes left before a span is made.
 */
#include "services/media/sound_wav.h"

#include <cstring>
#include <optional>
#include <vector>

#include "services/media/sound_convert.h"

namespace {

constexpr uint16_t format_pcm = 1;
constexpr uint16_t format_float = 3;
constexpr uint16_t format_extensible = 0xFFFE;
constexpr size_t riff_header_bytes = 12;
constexpr size_t chunk_header_bytes = 8;
constexpr size_t plain_format_bytes = 16;
constexpr size_t extensible_format_bytes = 40;
constexpr size_t extensible_subformat_at = 24;
constexpr int max_channels = 8;

// Building values byte by byte works at any alignment and on any host byte order.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct wav_format {
  uint16_t tag;
  int channels;
  int rate;
  int bits;
};

// The format chunk's fields, or nothing for a format this reader refuses.
std::optional<wav_format> parse_format(std::span<const uint8_t> chunk) {
  if (chunk.size() < plain_format_bytes) return std::nullopt;
  const uint8_t* p = chunk.data();
  uint16_t tag = u16(p);
  if (tag == format_extensible) {
    if (chunk.size() < extensible_format_bytes) return std::nullopt;
    // The extensible form keeps the real tag in the first two bytes of its subformat, so the tests
    // below serve both forms.
    tag = u16(p + extensible_subformat_at);
  }
  uint32_t rate = u32(p + 4);
  // The range is checked while unsigned, as a value above the int range would turn negative when
  // converted.
  if (rate < uint32_t(lowest_source_rate) || rate > uint32_t(highest_source_rate)) return std::nullopt;
  wav_format f{tag, u16(p + 2), int(rate), u16(p + 14)};
  if (f.channels < 1 || f.channels > max_channels) return std::nullopt;
  if (f.tag == format_pcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)) return f;
  if (f.tag == format_float && f.bits == 32) return f;
  return std::nullopt;
}

// One sample as signed 16 bits.
int16_t sample_at(const uint8_t* p, const wav_format& f) {
  switch (f.bits) {
    case 8:
      // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      return int16_t((int(p[0]) - 128) * 256);
    case 16:
      return int16_t(u16(p));
    case 24:
      // Skips the lowest byte and keeps the upper two: 0x123456 becomes 0x1234. 32-bit PCM below
      // drops its lower two bytes likewise.
      return int16_t(u16(p + 1));
    default:
      break;
  }
  if (f.tag == format_pcm) return int16_t(u16(p + 2));
  uint32_t bits = u32(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  // NaN compares false both ways and becomes silence.
  if (!(v >= -1.0f)) v = v < 0 ? -1.0f : 0.0f;
  if (v > 1.0f) v = 1.0f;
  // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
  return int16_t(v * 32767.0f);
}

}  // namespace

bool is_wav(std::span<const uint8_t> bytes) {
  return bytes.size() >= riff_header_bytes && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

sound_read read_wav(std::span<const uint8_t> bytes, SoundBuffer& out) {
  out.samples.clear();
  if (!is_wav(bytes)) return sound_read::not_recognised;
  std::optional<wav_format> format;
  std::span<const uint8_t> data;
  bool have_data = false;
  size_t at = riff_header_bytes;
  // at never passes the end, so the subtraction cannot wrap; is_wav has already ensured the first
  // 12 bytes.
  while (bytes.size() - at >= chunk_header_bytes) {
    const uint8_t* header = bytes.data() + at;
    size_t size = u32(header + 4);
    at += chunk_header_bytes;
    size_t left = bytes.size() - at;
    bool cut = size > left;
    // A data chunk that claims more than the file holds plays what is there, while a cut format
    // chunk fails the load.
    if (cut) size = left;
    std::span<const uint8_t> body = bytes.subspan(at, size);
    if (std::memcmp(header, "fmt ", 4) == 0 && !format) {
      if (cut || !(format = parse_format(body))) return sound_read::failed;
    } else if (std::memcmp(header, "data", 4) == 0 && !have_data) {
      data = body;
      have_data = true;
    }
    if (cut) break;
    // Chunks are padded to an even length.
    size_t step = size + (size & 1);
    // A size of 5 steps by 6. If the last chunk lacks its pad byte the walk ends here, with its
    // body already kept.
    if (step > bytes.size() - at) break;
    at += step;
  }
  if (!format || !have_data) return sound_read::failed;

  size_t sample_bytes = size_t(format->bits / 8);
  size_t frame_bytes = sample_bytes * size_t(format->channels);
  // A partial frame at the end is dropped: 10 bytes of 4-byte frames make 2. The divisor is at
  // least 1, since parse_format refuses zero channels and odd bit sizes.
  int64_t frames = int64_t(data.size() / frame_bytes);
  // Checked before the stereo buffer is allocated, so the file's length cannot force a larger one.
  if (frames > max_source_frames(format->rate)) return sound_read::failed;
  // With an offset of 0, mono reads the same sample for both sides.
  size_t right = format->channels > 1 ? sample_bytes : 0;
  std::vector<int16_t> stereo(size_t(frames) * mixer_channels);
  for (int64_t i = 0; i < frames; ++i) {
    const uint8_t* frame = data.data() + size_t(i) * frame_bytes;
    stereo[size_t(i) * 2] = sample_at(frame, *format);
    stereo[size_t(i) * 2 + 1] = sample_at(frame + right, *format);
  }
  return resample_to_mixer(stereo, format->rate, out) ? sound_read::ok : sound_read::failed;
}
