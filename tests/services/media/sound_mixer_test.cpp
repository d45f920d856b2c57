// The mixer and the speaker checked sample by sample through a capture
// output: a sine, overlapping sounds, clipping, looping, seeking, and
// pause, resume and stop on every channel of a kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/shell_host.h"
#include "platform/audio_output.h"
#include "services/media/sound_device_sink.h"
#include "services/media/sound_kit.h"
#include "services/media/sound_mixer.h"
#include "services/media/sound_wav.h"
#include "tests/allocation_sweep.h"
#include "tests/services/media/sound_capture.h"
#include "tests/services/media/sound_test_files.h"

namespace services_testing {
namespace {

SoundBuffer decoded(const std::vector<std::vector<int16_t>>& mono_frames) {
  std::string file = wav_file({1, 1, 44100, 16}, mono_frames);
  SoundBuffer out;
  EXPECT_EQ(read_wav({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, out), sound_read::ok);
  return out;
}

std::vector<int16_t> render(SoundMixer& mixer, int frames) {
  std::vector<int16_t> out(size_t(frames) * 2, 12345);
  mixer.render(out.data(), frames);
  return out;
}

std::vector<uint8_t> module_bytes() {
  std::string file = mod_file();
  return std::vector<uint8_t>(file.begin(), file.end());
}

class SoundMixerTest : public ::testing::Test {
 protected:
  SoundMixerTest() { mixer.configure(8, 64); }
  SoundMixer mixer;
};

TEST_F(SoundMixerTest, SinePlaysSampleBySampleOnBothSidesThenSilence) {
  SoundBuffer sine = decoded(sine_frames(3000, 441, 44100, 20000));
  ASSERT_EQ(mixer.startSound(&sine, false), 0);
  // More than one mixing step at once.
  std::vector<int16_t> out = render(mixer, 3100);
  for (size_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(out[i * 2], sine.samples[i * 2]) << i;
    ASSERT_EQ(out[i * 2 + 1], sine.samples[i * 2]) << i;
  }
  for (size_t i = 3000 * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_EQ(mixer.find(sound_kind::sound, &sine), -1);
}

TEST_F(SoundMixerTest, OverlappingSoundsAddUpAndClip) {
  SoundBuffer a = decoded(constant_frames(300, 20000));
  SoundBuffer b = decoded(constant_frames(300, 15000));
  SoundBuffer c = decoded(constant_frames(300, -30000));
  ASSERT_EQ(mixer.startSound(&a, false), 0);
  std::vector<int16_t> first = render(mixer, 100);
  EXPECT_EQ(first[198], 20000);
  ASSERT_EQ(mixer.startSound(&b, false), 1);
  std::vector<int16_t> both = render(mixer, 100);
  EXPECT_EQ(both[0], 32767);  // 35000 clipped
  EXPECT_EQ(both[199], 32767);
  ASSERT_EQ(mixer.startSound(&c, false), 2);
  std::vector<int16_t> three = render(mixer, 100);
  EXPECT_EQ(three[0], 5000);
  // a and b end; c alone, then two of it clip downwards.
  ASSERT_EQ(mixer.startSound(&c, false), 0);
  std::vector<int16_t> rest = render(mixer, 100);
  EXPECT_EQ(rest[0], -32768);
}

TEST_F(SoundMixerTest, LoopingSoundWrapsWhileAPlainOneEnds) {
  SoundBuffer ramp = decoded({{1}, {2}, {3}, {4}});
  ASSERT_EQ(mixer.startSound(&ramp, true), 0);
  std::vector<int16_t> out = render(mixer, 10);
  const int16_t expected[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(out[i * 2], expected[i]) << i;
  EXPECT_EQ(mixer.find(sound_kind::sound, &ramp), 0);
  mixer.stopAll(sound_kind::sound);
  ASSERT_EQ(mixer.startSound(&ramp, false), 0);
  out = render(mixer, 6);
  EXPECT_EQ(out[6], 4);
  EXPECT_EQ(out[8], 0);
  EXPECT_FALSE(mixer.playing(sound_kind::sound, 0));
}

TEST_F(SoundMixerTest, SeekMovesTheNextFrameAndIgnoresPositionsPastTheEnd) {
  std::vector<std::vector<int16_t>> frames;
  for (int i = 0; i < 44100; ++i) frames.push_back({int16_t(i % 30000)});
  SoundBuffer second = decoded(frames);
  int ch = mixer.startSound(&second, false);
  EXPECT_EQ(mixer.length(sound_kind::sound, ch), 1000);
  EXPECT_EQ(mixer.position(sound_kind::sound, ch), 0);
  mixer.setPosition(sound_kind::sound, ch, 500);
  EXPECT_EQ(mixer.position(sound_kind::sound, ch), 500);
  EXPECT_EQ(render(mixer, 1)[0], int16_t(22050 % 30000));
  mixer.setPosition(sound_kind::sound, ch, 1001);
  mixer.setPosition(sound_kind::sound, ch, -1);
  EXPECT_EQ(mixer.position(sound_kind::sound, ch), 500);
  // The ends themselves are positions: the start, and the end, after which
  // nothing is left to play.
  mixer.setPosition(sound_kind::sound, ch, 0);
  EXPECT_EQ(mixer.position(sound_kind::sound, ch), 0);
  mixer.setPosition(sound_kind::sound, ch, 1000);
  EXPECT_EQ(mixer.position(sound_kind::sound, ch), 1000);
}

TEST_F(SoundMixerTest, FreeChannelsHaveNoLengthPositionOrPlay) {
  for (sound_kind kind : {sound_kind::sound, sound_kind::music}) {
    EXPECT_EQ(mixer.length(kind, 0), 0);
    EXPECT_EQ(mixer.position(kind, 0), 0);
    EXPECT_FALSE(mixer.playing(kind, 0));
  }
}

TEST_F(SoundMixerTest, PauseResumeAndStopReachEveryChannelOfTheKindOnly) {
  SoundBuffer a = decoded(constant_frames(1000, 100));
  SoundBuffer b = decoded(constant_frames(1000, 10));
  std::vector<uint8_t> music = module_bytes();
  mixer.startSound(&a, false);
  mixer.startSound(&b, false);
  ASSERT_EQ(mixer.startMusic(&music, ModuleStream::open(music, true)), 0);
  mixer.pauseAll(sound_kind::sound);
  EXPECT_FALSE(mixer.playing(sound_kind::sound, 0));
  EXPECT_FALSE(mixer.playing(sound_kind::sound, 1));
  EXPECT_TRUE(mixer.playing(sound_kind::music, 0));
  // Paused channels keep their data and place.
  EXPECT_EQ(mixer.find(sound_kind::sound, &b), 1);
  mixer.pauseAll(sound_kind::music);
  std::vector<int16_t> quiet = render(mixer, 50);
  for (int16_t v : quiet) ASSERT_EQ(v, 0);
  mixer.resumeAll(sound_kind::sound);
  EXPECT_EQ(render(mixer, 1)[0], 110);
  mixer.stopAll(sound_kind::sound);
  EXPECT_EQ(mixer.find(sound_kind::sound, &a), -1);
  EXPECT_EQ(mixer.find(sound_kind::music, &music), 0);
  // Stop clears the paused state too: resuming brings nothing back.
  mixer.stopAll(sound_kind::music);
  mixer.resumeAll(sound_kind::music);
  EXPECT_EQ(mixer.find(sound_kind::music, &music), -1);
  EXPECT_EQ(mixer.takeRetired().size(), 1u);
}

TEST_F(SoundMixerTest, FullKindAnswersNoChannel) {
  mixer.configure(1, 2);
  SoundBuffer a = decoded(constant_frames(10, 1));
  std::vector<uint8_t> music = module_bytes();
  EXPECT_EQ(mixer.startSound(&a, false), 0);
  EXPECT_EQ(mixer.startSound(&a, false), 1);
  EXPECT_EQ(mixer.startSound(&a, false), -1);
  EXPECT_EQ(mixer.startMusic(&music, ModuleStream::open(music, false)), 0);
  EXPECT_EQ(mixer.startMusic(&music, ModuleStream::open(music, false)), -1);
  EXPECT_EQ(mixer.startSound(nullptr, false), -1);
  // Nothing to play is no channel either, with channels free.
  mixer.configure(1, 2);
  EXPECT_EQ(mixer.startMusic(nullptr, ModuleStream::open(music, false)), -1);
  EXPECT_EQ(mixer.startMusic(&music, nullptr), -1);
  EXPECT_EQ(mixer.find(sound_kind::music, &music), -1);
}

TEST_F(SoundMixerTest, EndedMusicFreesItsChannelForTheNextStart) {
  mixer.configure(1, 0);
  std::vector<uint8_t> music = module_bytes();
  ASSERT_EQ(mixer.startMusic(&music, ModuleStream::open(music, false)), 0);
  render(mixer, 44100);  // past the 480 ms it lasts
  EXPECT_FALSE(mixer.playing(sound_kind::music, 0));
  EXPECT_EQ(mixer.find(sound_kind::music, &music), -1);
  EXPECT_EQ(mixer.startMusic(&music, ModuleStream::open(music, false)), 0);
  EXPECT_EQ(mixer.takeRetired().size(), 1u);
}

// The device asks for any count of frames: music comes out as its module
// renders it, sample by sample, whether a request is one frame (each frame
// then starts a mixing step), a few, or more than one step. The library
// dithers each module apart: samples may differ by a few steps of noise.
TEST_F(SoundMixerTest, MusicPlaysAsItsModuleRendersItInRequestsOfAnySize) {
  constexpr int total = 3000;
  std::vector<uint8_t> music = module_bytes();
  std::vector<int16_t> expected(size_t(total) * 2);
  ASSERT_EQ(ModuleStream::open(music, false)->read(expected.data(), total), total);
  ASSERT_EQ(mixer.startMusic(&music, ModuleStream::open(music, false)), 0);
  std::vector<int16_t> got;
  for (int frames : {1, 1, 1, 7, 1024, 1, 1500, 465}) {
    std::vector<int16_t> part = render(mixer, frames);
    got.insert(got.end(), part.begin(), part.end());
  }
  ASSERT_EQ(got.size(), expected.size());
  size_t audible = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_NEAR(got[i], expected[i], 3) << i;
    audible += std::abs(got[i]) > 100;
  }
  EXPECT_GT(audible, 100u);
}

// Stopping runs with the output locked, so retiring a module never
// allocates: neither on a fresh mixer nor after the retired modules were
// taken, with every music channel playing.
TEST_F(SoundMixerTest, StoppingEveryMusicChannelAllocatesNothing) {
  mixer.configure(2, 0);
  std::vector<uint8_t> music = module_bytes();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(mixer.startMusic(&music, ModuleStream::open(music, true)), 0);
    ASSERT_EQ(mixer.startMusic(&music, ModuleStream::open(music, true)), 1);
    EXPECT_EQ(qvtest::each_failing_allocation([&] { mixer.stopAll(sound_kind::music); }, [](bool, bool, int) {}), 0);
    EXPECT_EQ(mixer.find(sound_kind::music, &music), -1);
    EXPECT_EQ(mixer.takeRetired().size(), 2u);
  }
}

TEST_F(SoundMixerTest, StoppingOneDataLeavesTheOthers) {
  SoundBuffer a = decoded(constant_frames(100, 7));
  SoundBuffer b = decoded(constant_frames(100, 3));
  mixer.startSound(&a, false);
  mixer.startSound(&b, false);
  mixer.startSound(&a, false);
  mixer.stopPlaying(sound_kind::sound, &a);
  EXPECT_EQ(render(mixer, 1)[0], 3);
  EXPECT_EQ(mixer.find(sound_kind::sound, &b), 1);
}

// A kind given no channels (the other kind still has some) holds no
// storage at all: each question about it is answered without reading one.
TEST(SoundMixerWithoutChannels, AKindWithNoneFindsStartsAndPlaysNothing) {
  SoundBuffer a = decoded(constant_frames(10, 1));
  std::vector<uint8_t> music = module_bytes();
  for (sound_kind kind : {sound_kind::sound, sound_kind::music}) {
    SoundMixer mixer;
    bool sounds = kind == sound_kind::sound;
    mixer.configure(sounds ? 1 : 0, sounds ? 0 : 1);
    const void* data = sounds ? static_cast<const void*>(&a) : &music;
    EXPECT_EQ(mixer.channelCount(kind), 0);
    EXPECT_EQ(mixer.find(kind, data), -1);
    EXPECT_EQ(sounds ? mixer.startSound(&a, false) : mixer.startMusic(&music, ModuleStream::open(music, false)), -1);
    EXPECT_EQ(mixer.find(kind, data), -1);
    EXPECT_FALSE(mixer.playing(kind, 0));
    EXPECT_EQ(mixer.position(kind, 0), 0);
  }
}

// ---- the speaker ----

class SpeakerTest : public ::testing::Test {
 protected:
  SpeakerTest() {
    auto sink = std::make_unique<capture_sink>();
    capture = sink.get();
    kit.useSink(std::move(sink));
  }
  ~SpeakerTest() override { kit.useSink(nullptr); }
  SoundKit& kit = SoundKit::speaker();
  capture_sink* capture;
};

TEST_F(SpeakerTest, OpenAnswers) {
  EXPECT_EQ(kit.open(44100, 8, true, 8, 64), kit_answer::format_unsupported);
  EXPECT_EQ(kit.open(22050, 16, true, 8, 64), kit_answer::format_unsupported);
  EXPECT_EQ(kit.open(44100, 16, false, 8, 64), kit_answer::format_unsupported);
  EXPECT_FALSE(kit.isOpen());
  EXPECT_EQ(kit.open(44100, 16, true, 8, 64), kit_answer::ok);
  EXPECT_EQ(kit.open(44100, 16, true, 8, 64), kit_answer::already_open);
  kit.close();
  EXPECT_EQ(kit.open(44100, 16, true, 8, 64), kit_answer::ok);
  kit.useSink(std::make_unique<capture_sink>(kit_answer::failed));
  EXPECT_EQ(kit.open(44100, 16, true, 8, 64), kit_answer::failed);
  EXPECT_FALSE(kit.isOpen());
  // A failed open leaves no channel of either kind to play on.
  KitMusic music;
  music.bytes = module_bytes();
  KitSound sound;
  sound.data = std::make_unique<SoundBuffer>(decoded(constant_frames(100, 5)));
  EXPECT_EQ(kit.play(music), kit_answer::no_channel);
  EXPECT_EQ(kit.play(sound), kit_answer::no_channel);
}

// The device's own answer to a format it cannot play reaches the kit as such.
TEST(DeviceSinkTest, AFormatTheOutputRefusesIsUnsupported) {
  SoundMixer mixer;
  EXPECT_EQ(make_device_sink()->open(platform::audio_format{44100, 8, 2}, mixer), kit_answer::format_unsupported);
}

// Without a sound device and without a host to log to (a program that
// plays before or without one), the warning goes to the error stream, once
// for each opening.
TEST(DeviceSinkTest, ASilentOpeningWithoutAHostWarnsOnTheErrorStream) {
  ASSERT_EQ(quorvin::Host::instance(), nullptr);
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  std::string saved = driver ? driver : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SoundMixer mixer;
  std::unique_ptr<SoundSink> sink = make_device_sink();
  testing::internal::CaptureStderr();
  int first = sink->open(platform::audio_format{44100, 16, 2}, mixer);
  sink->close();
  int second = sink->open(platform::audio_format{44100, 16, 2}, mixer);
  sink->close();
  std::string printed = testing::internal::GetCapturedStderr();
  if (driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(first, kit_answer::ok);
  EXPECT_EQ(second, kit_answer::ok);
  std::string line = std::string(silent_speaker_warning) + "\n";
  EXPECT_EQ(printed, line + line);
}

TEST_F(SpeakerTest, ObjectsWithoutDataDoNotPlay) {
  ASSERT_EQ(kit.open(44100, 16, true, 8, 64), kit_answer::ok);
  KitSound sound;
  KitMusic music;
  EXPECT_EQ(kit.play(sound), kit_answer::no_channel);
  EXPECT_EQ(kit.play(music), kit_answer::no_channel);
  EXPECT_EQ(kit.channelOf(sound), -1);
  EXPECT_EQ(kit.channelOf(music), -1);
}

TEST_F(SpeakerTest, ReleasingDataThatPlaysStopsItsChannelsFirst) {
  ASSERT_EQ(kit.open(44100, 16, true, 8, 64), kit_answer::ok);
  KitSound sound;
  sound.data = std::make_unique<SoundBuffer>(decoded(constant_frames(44100, 500)));
  sound.loop = true;
  EXPECT_EQ(kit.play(sound), 0);
  EXPECT_EQ(kit.play(sound), 1);
  EXPECT_EQ(capture->pull(1)[0], 1000);
  kit.release(sound);
  EXPECT_EQ(sound.data, nullptr);
  EXPECT_EQ(capture->pull(1)[0], 0);
}

// The music's channel renders from a module that reads the music's bytes:
// released while playing, it stops before the bytes go.
TEST_F(SpeakerTest, ReleasingMusicThatPlaysStopsItsChannelFirst) {
  ASSERT_EQ(kit.open(44100, 16, true, 8, 64), kit_answer::ok);
  auto audible = [](const std::vector<int16_t>& frames) {
    for (int16_t s : frames)
      if (s != 0) return true;
    return false;
  };
  KitMusic music;
  music.bytes = module_bytes();
  music.loop = true;
  int channel = kit.play(music);
  ASSERT_GE(channel, 0);
  ASSERT_TRUE(audible(capture->pull(4096)));
  kit.release(music);
  EXPECT_TRUE(music.bytes.empty());
  EXPECT_FALSE(kit.channelPlaying(sound_kind::music, channel));
  EXPECT_FALSE(audible(capture->pull(4096)));
}

TEST_F(SpeakerTest, ClosingStopsEverything) {
  ASSERT_EQ(kit.open(44100, 16, true, 8, 64), kit_answer::ok);
  KitSound sound;
  sound.data = std::make_unique<SoundBuffer>(decoded(constant_frames(100, 5)));
  ASSERT_EQ(kit.play(sound), 0);
  kit.close();
  EXPECT_EQ(kit.channelOf(sound), -1);
  EXPECT_EQ(kit.play(sound), kit_answer::no_channel);
}

}  // namespace
}  // namespace services_testing
