// The sound file readers: WAV layouts decoded sample by sample, rates
// brought to the mixer's, damaged and hostile files answered without a
// crash, the shipped Ogg Vorbis sine, and a module made by the test.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "services/media/sound_convert.h"
#include "services/media/sound_music.h"
#include "services/media/sound_ogg.h"
#include "services/media/sound_wav.h"
#include "tests/allocation_sweep.h"
#include "tests/case_name.h"
#include "tests/services/media/sound_test_files.h"

namespace services_testing {
namespace {

std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// ---- WAV layouts ----

struct layout_case {
  const char* name;
  wav_layout layout;
  int tolerance;  // what the format's precision loses
};

void PrintTo(const layout_case& c, std::ostream* os) { *os << c.name; }

class WavLayoutTest : public ::testing::TestWithParam<layout_case> {};

TEST_P(WavLayoutTest, DecodesEachChannelToLeftAndRight) {
  const layout_case& c = GetParam();
  const std::vector<int16_t> left = {0, 1000, -1000, 32767, -32768, 256};
  std::vector<std::vector<int16_t>> frames;
  for (size_t i = 0; i < left.size(); ++i) {
    std::vector<int16_t> frame;
    for (int ch = 0; ch < c.layout.channels; ++ch) frame.push_back(ch == 0 ? left[i] : int16_t(-left[i] / 2 + ch));
    frames.push_back(frame);
  }
  SoundBuffer out;
  ASSERT_EQ(read_wav(bytes(wav_file(c.layout, frames)), out), sound_read::ok);
  ASSERT_EQ(out.frames(), int64_t(left.size()));
  for (size_t i = 0; i < left.size(); ++i) {
    int16_t right = c.layout.channels == 1 ? left[i] : frames[i][1];
    EXPECT_NEAR(out.samples[i * 2], left[i], c.tolerance) << "frame " << i;
    EXPECT_NEAR(out.samples[i * 2 + 1], right, c.tolerance) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WavLayoutTest,
                         ::testing::Values(layout_case{"pcm8 mono", {1, 1, 44100, 8}, 255},
                                           layout_case{"pcm16 mono", {1, 1, 44100, 16}, 0},
                                           layout_case{"pcm16 stereo", {1, 2, 44100, 16}, 0},
                                           layout_case{"pcm24 stereo", {1, 2, 44100, 24}, 0},
                                           layout_case{"pcm32 mono", {1, 1, 44100, 32}, 0},
                                           layout_case{"float32 stereo", {3, 2, 44100, 32}, 1},
                                           layout_case{"extensible pcm16 six channels", {0xFFFE, 6, 44100, 16}, 0}),
                         [](const ::testing::TestParamInfo<layout_case>& info) {
                           return qvtest::case_name(info.param.name, info.index);
                         });

TEST(WavReaderTest, HalfRateIsInterpolatedToTheMixerRate) {
  SoundBuffer out;
  ASSERT_EQ(read_wav(bytes(wav_file({1, 1, 22050, 16}, {{0}, {1000}, {3000}})), out), sound_read::ok);
  ASSERT_EQ(out.frames(), 6);
  const int16_t expected[] = {0, 500, 1000, 2000, 3000, 3000};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(out.samples[i * 2], expected[i]) << i;
}

TEST(WavReaderTest, ChunksBeforeAndBetweenAreSkippedWithTheirPadding) {
  std::string data;
  put16(data, 1234);
  put16(data, uint16_t(-1234));
  std::string file = riff(chunk("LIST", "odd") + chunk("data", data) + chunk("junk", "x") +
                          chunk("fmt ", fmt_body({1, 1, 44100, 16})));
  SoundBuffer out;
  ASSERT_EQ(read_wav(bytes(file), out), sound_read::ok);
  ASSERT_EQ(out.frames(), 2);
  EXPECT_EQ(out.samples[0], 1234);
  EXPECT_EQ(out.samples[2], -1234);
}

TEST(WavReaderTest, DataChunkCutShortPlaysTheWholeFramesLeft) {
  std::string data;
  for (int i = 0; i < 5; ++i) put16(data, uint32_t(100 * i));
  // States a gigabyte, holds five samples: two stereo frames and a half.
  std::string file = riff(chunk("fmt ", fmt_body({1, 2, 44100, 16})) + chunk("data", data, 0x40000000));
  SoundBuffer out;
  ASSERT_EQ(read_wav(bytes(file), out), sound_read::ok);
  EXPECT_EQ(out.frames(), 2);
}

struct damaged_case {
  const char* name;
  std::string file;
  sound_read answer;
};

void PrintTo(const damaged_case& c, std::ostream* os) { *os << c.name; }

class WavDamagedTest : public ::testing::TestWithParam<damaged_case> {};

TEST_P(WavDamagedTest, AnswersWithoutData) {
  SoundBuffer out;
  EXPECT_EQ(read_wav(bytes(GetParam().file), out), GetParam().answer);
  EXPECT_TRUE(out.samples.empty());
}

std::string with_fmt(const wav_layout& l) { return riff(chunk("fmt ", fmt_body(l)) + chunk("data", "\1\2\3\4")); }

INSTANTIATE_TEST_SUITE_P(
    Files, WavDamagedTest,
    ::testing::Values(damaged_case{"empty", "", sound_read::not_recognised},
                      damaged_case{"ogg page", "OggS\0\0\0\0\0\0\0\0", sound_read::not_recognised},
                      damaged_case{"riff of another kind", "RIFF\4\0\0\0AVI ", sound_read::not_recognised},
                      damaged_case{"big endian riff", [] {
                                     std::string wav = with_fmt({});
                                     wav[3] = 'X';
                                     return wav;
                                   }(),
                                   sound_read::not_recognised},
                      damaged_case{"header only", std::string("RIFF\4\0\0\0WAVE", 12), sound_read::failed},
                      damaged_case{"no data chunk", riff(chunk("fmt ", fmt_body({}))), sound_read::failed},
                      damaged_case{"no fmt chunk", riff(chunk("data", "\1\2")), sound_read::failed},
                      damaged_case{"fmt cut short", riff(chunk("fmt ", "\1\0\1\0")), sound_read::failed},
                      damaged_case{"fmt one byte short", riff(chunk("fmt ", fmt_body({}).substr(0, 15)) +
                                                              chunk("data", "\1\2\3\4")),
                                   sound_read::failed},
                      damaged_case{"adpcm", with_fmt({2, 1, 44100, 4}), sound_read::failed},
                      damaged_case{"no channels", with_fmt({1, 0, 44100, 16}), sound_read::failed},
                      damaged_case{"nine channels", with_fmt({1, 9, 44100, 16}), sound_read::failed},
                      damaged_case{"twelve bits", with_fmt({1, 1, 44100, 12}), sound_read::failed},
                      damaged_case{"rate zero", with_fmt({1, 1, 0, 16}), sound_read::failed},
                      damaged_case{"rate too high", with_fmt({1, 1, 1000000, 16}), sound_read::failed},
                      damaged_case{"rate one below the lowest", with_fmt({1, 1, lowest_source_rate - 1, 16}),
                                   sound_read::failed},
                      damaged_case{"rate one above the highest", with_fmt({1, 1, highest_source_rate + 1, 16}),
                                   sound_read::failed},
                      damaged_case{"float of 16 bits", with_fmt({3, 1, 44100, 16}), sound_read::failed},
                      damaged_case{"extensible one byte short",
                                   riff(chunk("fmt ", fmt_body({0xFFFE, 1, 44100, 16}).substr(0, 39)) +
                                        chunk("data", "\1\2")),
                                   sound_read::failed},
                      damaged_case{"extensible cut short", riff(chunk("fmt ", fmt_body({0xFFFE, 1, 44100, 16}).substr(0, 20)) +
                                                                chunk("data", "\1\2")),
                                   sound_read::failed}),
    [](const ::testing::TestParamInfo<damaged_case>& info) { return qvtest::case_name(info.param.name, info.index); });

// The other side of the refusals above: formats at the ends of their
// ranges are read.
TEST(WavReaderTest, FormatsAtTheEndsOfTheirRangesAreRead) {
  for (wav_layout l : {wav_layout{1, 1, lowest_source_rate, 16}, wav_layout{1, 1, highest_source_rate, 16},
                       wav_layout{1, 8, 44100, 16}, wav_layout{0xFFFE, 1, 44100, 16}}) {
    SCOPED_TRACE(std::to_string(l.tag) + " " + std::to_string(l.channels) + " " + std::to_string(l.rate));
    SoundBuffer out;
    EXPECT_EQ(read_wav(bytes(with_fmt(l)), out), sound_read::ok);
  }
}

TEST(WavReaderTest, SoundLongerThanTheBoundIsRefusedBeforeDecoding) {
  // At the lowest rate a few hundred kilobytes pass ten minutes.
  int frames = int(max_source_frames(lowest_source_rate)) + 1;
  std::string data(size_t(frames), '\x80');
  std::string file = riff(chunk("fmt ", fmt_body({1, 1, lowest_source_rate, 8})) + chunk("data", data));
  SoundBuffer out;
  EXPECT_EQ(read_wav(bytes(file), out), sound_read::failed);
  // The most source frames a rate allows stay within the bound; a second more passes it.
  for (int rate : {lowest_source_rate, 8000, 22050, mixer_rate, 96000, highest_source_rate}) {
    EXPECT_LE(mixer_frames_for(max_source_frames(rate), rate), max_sound_frames) << rate;
    EXPECT_GT(mixer_frames_for(max_source_frames(rate) + rate, rate), max_sound_frames) << rate;
  }
}

// Frame counts at the ends of their ranges: no frames, one frame, a rate of
// zero or less (never a division), and the mixer's own rate.
TEST(SoundConvertTest, MixerFramesAtTheEndsOfTheirRanges) {
  const struct { int64_t frames; int rate; int64_t mixed; } rows[] = {
      {0, 22050, 0}, {-5, 22050, 0}, {1, 22050, 2}, {1, mixer_rate, 1}, {2, 88200, 1},
      {100, 0, 0}, {100, -1, 0}, {100, mixer_rate, 100},
  };
  for (auto row : rows)
    EXPECT_EQ(mixer_frames_for(row.frames, row.rate), row.mixed) << row.frames << " at " << row.rate;
}

// A refused conversion leaves nothing of what the buffer held before.
TEST(SoundConvertTest, ARefusedConversionLeavesTheBufferEmpty) {
  SoundBuffer out;
  out.samples.assign(8, int16_t(7));
  EXPECT_FALSE(resample_to_mixer(std::vector<int16_t>(4, 1), 0, out));
  EXPECT_TRUE(out.samples.empty());
  out.samples.assign(8, int16_t(7));
  EXPECT_TRUE(resample_to_mixer(std::vector<int16_t>(4, 1), 22050, out));
  EXPECT_EQ(out.samples.size(), 8u);
}

TEST(WavReaderTest, FloatSamplesOutsideTheRangeAreClippedAndNanIsSilence) {
  std::string data;
  for (float f : {2.0f, -3.0f, std::nanf("")}) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    put32(data, b);
  }
  SoundBuffer out;
  ASSERT_EQ(read_wav(bytes(riff(chunk("fmt ", fmt_body({3, 1, 44100, 32})) + chunk("data", data))), out),
            sound_read::ok);
  EXPECT_EQ(out.samples[0], 32767);
  EXPECT_EQ(out.samples[2], -32767);
  EXPECT_EQ(out.samples[4], 0);
}

// ---- Ogg Vorbis ----

std::string shipped(const char* name) {
  std::ifstream in(std::string(QV_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OggReaderTest, ShippedSineDecodesAtTheMixerRateOnBothSides) {
  std::string file = shipped("sine_22050_mono.ogg");
  ASSERT_FALSE(file.empty());
  SoundBuffer out;
  ASSERT_EQ(read_ogg(bytes(file), out), sound_read::ok);
  // A quarter second at 22050 Hz, doubled.
  EXPECT_NEAR(double(out.frames()), 11025.0, 4.0);
  int peak = 0;
  for (int64_t i = 0; i < out.frames(); ++i) {
    ASSERT_EQ(out.samples[size_t(i) * 2], out.samples[size_t(i) * 2 + 1]);
    peak = std::max(peak, std::abs(int(out.samples[size_t(i) * 2])));
  }
  // Written at half of full scale; the lossy coding moves it a little.
  EXPECT_NEAR(peak, 16384, 2500);
}

// Vorbis orders front left, centre, front right for three channels and
// five or more, and front left, front right, rear left, rear right for
// four: the right side is the front right. Channel k of these files holds a
// sine of its own amplitude (half, a tenth, three tenths, a twentieth,
// ...), so each side's peak tells which channel it came from.
TEST(OggReaderTest, TheRightSideIsTheFrontRightOfEachLayout) {
  struct layout_case {
    const char* file;
    int right_peak;
  };
  for (const layout_case& c : {layout_case{"sine_22050_3ch.ogg", 9830}, {"sine_22050_4ch.ogg", 3277},
                               {"sine_22050_5ch.ogg", 9830}}) {
    SCOPED_TRACE(c.file);
    std::string file = shipped(c.file);
    ASSERT_FALSE(file.empty());
    SoundBuffer out;
    ASSERT_EQ(read_ogg(bytes(file), out), sound_read::ok);
    int left = 0, right = 0;
    for (int64_t i = 0; i < out.frames(); ++i) {
      left = std::max(left, std::abs(int(out.samples[size_t(i) * 2])));
      right = std::max(right, std::abs(int(out.samples[size_t(i) * 2 + 1])));
    }
    EXPECT_NEAR(left, 16384, 1500);
    EXPECT_NEAR(right, c.right_peak, 1200);
  }
}

TEST(OggReaderTest, OtherDataIsNotRecognisedAndDamageFailsWithoutACrash) {
  SoundBuffer out;
  EXPECT_EQ(read_ogg(bytes("RIFF...."), out), sound_read::not_recognised);
  EXPECT_EQ(read_ogg(bytes(""), out), sound_read::not_recognised);
  std::string file = shipped("sine_22050_mono.ogg");
  // Cut inside the headers, and cut inside the audio.
  for (size_t keep : {size_t(40), size_t(200), file.size() / 2}) {
    sound_read r = read_ogg(bytes(file.substr(0, keep)), out);
    if (keep <= 200) EXPECT_NE(r, sound_read::ok) << keep;
    if (r == sound_read::ok) EXPECT_LT(out.frames(), 11025);
  }
  // The audio pages scrambled.
  std::string scrambled = file;
  for (size_t i = scrambled.size() / 2; i < scrambled.size(); i += 7) scrambled[i] = char(scrambled[i] ^ 0x5A);
  (void)read_ogg(bytes(scrambled), out);
}

// The Ogg page checksum: polynomial 0x04C11DB7, not reflected, over the
// page with its checksum field zeroed.
uint32_t ogg_crc(const std::string& page) {
  uint32_t crc = 0;
  for (unsigned char c : page) {
    crc ^= uint32_t(c) << 24;
    for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// The file with the rate in its identification header replaced and the
// checksum of its first page, which holds that header, made good again.
std::string with_rate(std::string file, uint32_t rate) {
  size_t id = file.find("\x01vorbis");
  for (size_t i = 0; i < 4; ++i) file[id + 12 + i] = char(rate >> (8 * i));
  size_t segments = uint8_t(file[26]), length = 27 + segments;
  for (size_t i = 0; i < segments; ++i) length += uint8_t(file[27 + i]);
  std::string page = file.substr(0, length);
  page.replace(22, 4, 4, '\0');
  uint32_t crc = ogg_crc(page);
  for (size_t i = 0; i < 4; ++i) file[22 + i] = char(crc >> (8 * i));
  return file;
}

// The rates at the ends of the range are read; one beyond either end is
// refused.
TEST(OggReaderTest, RatesAtTheEndsOfTheRangeAreReadAndBeyondThemRefused) {
  std::string file = shipped("sine_22050_mono.ogg");
  ASSERT_FALSE(file.empty());
  const struct {
    int rate;
    sound_read read;
  } cases[] = {{lowest_source_rate - 1, sound_read::failed},
               {lowest_source_rate, sound_read::ok},
               {highest_source_rate, sound_read::ok},
               {highest_source_rate + 1, sound_read::failed}};
  for (const auto& c : cases) {
    SoundBuffer out;
    EXPECT_EQ(read_ogg(bytes(with_rate(file, uint32_t(c.rate))), out), c.read) << c.rate;
  }
}

// ---- modules ----

TEST(ModuleReaderTest, MadeModuleLoadsRendersAndEnds) {
  std::vector<uint8_t> kept;
  std::string file = mod_file();
  ASSERT_EQ(read_module(bytes(file), kept), sound_read::ok);
  EXPECT_EQ(kept.size(), file.size());
  std::unique_ptr<ModuleStream> stream = ModuleStream::open(kept, false);
  ASSERT_TRUE(stream);
  EXPECT_NEAR(double(stream->length()), 480.0, 25.0);
  std::vector<int16_t> frames(4410 * 2);
  ASSERT_EQ(stream->read(frames.data(), 4410), 4410);
  bool sound = false;
  for (int16_t v : frames) sound = sound || v != 0;
  EXPECT_TRUE(sound);
  EXPECT_NEAR(double(stream->position()), 100.0, 2.0);
  EXPECT_TRUE(stream->setPosition(240));
  EXPECT_NEAR(double(stream->position()), 240.0, 25.0);
  EXPECT_FALSE(stream->setPosition(100000));
  // Both ends are positions; one before the start or past the end moves
  // nothing.
  EXPECT_TRUE(stream->setPosition(0));
  EXPECT_EQ(stream->position(), 0);
  EXPECT_FALSE(stream->setPosition(-1));
  EXPECT_FALSE(stream->setPosition(stream->length() + 1));
  EXPECT_EQ(stream->position(), 0);
  EXPECT_TRUE(stream->setPosition(stream->length()));
  EXPECT_NEAR(double(stream->position()), double(stream->length()), 25.0);
  ASSERT_TRUE(stream->setPosition(0));
  // Played to its end it renders fewer frames than asked.
  int total = 0, got;
  while ((got = stream->read(frames.data(), 4410)) == 4410) total += got;
  EXPECT_LT(got, 4410);
}

TEST(ModuleReaderTest, LoopingModuleDoesNotEnd) {
  std::vector<uint8_t> kept;
  ASSERT_EQ(read_module(bytes(mod_file()), kept), sound_read::ok);
  std::unique_ptr<ModuleStream> stream = ModuleStream::open(kept, true);
  std::vector<int16_t> frames(44100 * 2);
  for (int second = 0; second < 3; ++second) EXPECT_EQ(stream->read(frames.data(), 44100), 44100);
}

// Each allocation failing in turn: the module a stream could not be made
// around is destroyed (the sanitizer build's leak check sees it kept).
TEST(ModuleReaderTest, AStreamShortOfMemoryGivesNothingOrTheError) {
  std::vector<uint8_t> kept;
  ASSERT_EQ(read_module(bytes(mod_file()), kept), sound_read::ok);
  bool made = false;
  int runs = qvtest::each_failing_allocation([&] { made = bool(ModuleStream::open(kept, false)); },
                                             [&](bool failed, bool, int n) {
                                               if (!failed) EXPECT_TRUE(made) << "allocation " << n;
                                             });
  EXPECT_GE(runs, 1);
}

TEST(ModuleReaderTest, OtherDataIsNotRecognised) {
  std::vector<uint8_t> kept;
  EXPECT_EQ(read_module(bytes("this is no module at all, just text"), kept), sound_read::not_recognised);
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(read_module(bytes(""), kept), sound_read::not_recognised);
  EXPECT_EQ(ModuleStream::open({}, false), nullptr);
}

}  // namespace
}  // namespace services_testing
