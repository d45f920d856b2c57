/*
 * Decodes Ogg Vorbis from memory with Tremor. Callbacks give the decoder a seekable view of the
 * bytes, and read_ogg pulls PCM in chunks, keeps two channels of each frame and resamples the lot
 * at the end. The decoder holds a pointer to the memory source, so the source is declared first
 * and outlives it.
 */
#include "services/media/sound_ogg.h"

#include <tremor/ivorbisfile.h>

#include <cstring>
#include <vector>

#include "services/media/sound_convert.h"

namespace {

constexpr size_t decode_chunk_bytes = 16384;
constexpr int max_channels = 255;

// The decoder reads the bytes in memory through these.
struct memory_source {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

size_t read_memory(void* into, size_t size, size_t count, void* source) {
  auto* s = static_cast<memory_source*>(source);
  if (size == 0) return 0;
  // Counts whole items as fread does: with 10 bytes left, size 4 and count 5 give 2 items.
  // Dividing what is left avoids the overflow that size * count could cause, and at stays within
  // the bytes, so the subtraction cannot wrap.
  size_t n = std::min(count, (s->bytes.size() - s->at) / size);
  std::memcpy(into, s->bytes.data() + s->at, n * size);
  s->at += n * size;
  return n;
}

int seek_memory(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<memory_source*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(s->at) : int64_t(s->bytes.size());
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  // Testing the offset before adding it avoids overflow. From 100 in 150 bytes, -100 to 50 is
  // accepted; the exact end is a valid position, where reads return 0.
  if (offset < -base || offset > int64_t(s->bytes.size()) - base) return -1;
  s->at = size_t(base + offset);
  return 0;
}

long tell_memory(void* source) { return long(static_cast<memory_source*>(source)->at); }

// The decoder state, cleared however decoding ends.
class vorbis_file {
 public:
  vorbis_file() { std::memset(&file_, 0, sizeof file_); }
  ~vorbis_file() {
    if (open_) ov_clear(&file_);
  }
  vorbis_file(const vorbis_file&) = delete;
  vorbis_file& operator=(const vorbis_file&) = delete;

  int open(memory_source& source) {
    // There is no close callback because the bytes belong to the caller.
    ov_callbacks calls{read_memory, seek_memory, nullptr, tell_memory};
    int rc = ov_open_callbacks(&source, &file_, nullptr, 0, calls);
    open_ = rc == 0;
    return rc;
  }
  OggVorbis_File* get() { return &file_; }

 private:
  OggVorbis_File file_;
  bool open_ = false;
};

// The right channel of the front pair in Vorbis's channel order.
int right_channel(int channels) {
  if (channels == 1) return 0;
  // Vorbis orders three channels, and five or more up to eight, as left, centre, right, so the
  // right one is index 2; two and four channels begin left, right. Mono's 0 makes both sides use
  // its one channel.
  return channels == 3 || channels >= 5 ? 2 : 1;
}

}  // namespace

bool is_ogg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

sound_read read_ogg(std::span<const uint8_t> bytes, SoundBuffer& out) {
  out.samples.clear();
  if (!is_ogg(bytes)) return sound_read::not_recognised;
  memory_source source{bytes};
  vorbis_file file;
  int rc = file.open(source);
  if (rc == OV_ENOTVORBIS) return sound_read::not_recognised;
  if (rc != 0) return sound_read::failed;
  vorbis_info* info = ov_info(file.get(), -1);
  if (!info || info->channels < 1 || info->channels > max_channels || info->rate < lowest_source_rate ||
      info->rate > highest_source_rate)
    return sound_read::failed;
  const int channels = info->channels;
  const int rate = int(info->rate);
  const int right = right_channel(channels);
  // Ten minutes counted in source frames, for example 28800000 at 48000.
  const int64_t limit = max_source_frames(rate);

  std::vector<int16_t> stereo;
  std::vector<char> chunk(decode_chunk_bytes);
  int first_link = -1;
  for (;;) {
    int link = 0;
    long n = ov_read(file.get(), chunk.data(), int(chunk.size()), &link);
    if (n == OV_HOLE) continue;  // a gap in the data: play on after it
    if (n < 0) return sound_read::failed;
    if (n == 0) break;
    if (first_link < 0) first_link = link;
    if (link != first_link) {
      vorbis_info* now = ov_info(file.get(), link);
      // The constants above describe the first link, and other frames would be split wrongly with
      // them. What was decoded so far is kept and still counts as a success.
      if (!now || now->channels != channels || now->rate != rate) break;
    }
    size_t frame_bytes = size_t(channels) * sizeof(int16_t);
    // ov_read counts bytes: 4096 of them in stereo are 1024 frames.
    size_t frames = size_t(n) / frame_bytes;
    // Tested before appending, so a small file that decodes to hours stops at the limit instead of
    // filling memory.
    if (int64_t(stereo.size() / mixer_channels + frames) > limit) return sound_read::failed;
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk.data());
    for (size_t i = 0; i < frames; ++i) {
      stereo.push_back(pcm[i * size_t(channels)]);
      stereo.push_back(pcm[i * size_t(channels) + size_t(right)]);
    }
  }
  return resample_to_mixer(stereo, rate, out) ? sound_read::ok : sound_read::failed;
}
