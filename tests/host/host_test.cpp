// The host's settings, skin, log lines, identity and frame statistics.
#include <filesystem>

#include "host/base/flags.h"
#include "host/frame_timing.h"
#include "host/settings.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "tests/host/host_session.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

TEST(HostSettingsTest, WithoutFilesTheDefaultsHold) {
  qvtest::scratch_folder folder;
  HostSettings s = readHostSettings(folder.file("missing.ini"), folder.slash());
  EXPECT_EQ(s.skinPath, "");
  EXPECT_EQ(s.skin.width, 240);
  EXPECT_EQ(s.skin.height, 320);
  EXPECT_EQ(s.left, 100);
  EXPECT_EQ(s.top, 100);
  EXPECT_EQ(s.skin.fonts, std::vector<std::string>{"freesans-r.ttf"});
  EXPECT_EQ(s.skin.skinName, "default");
  EXPECT_EQ(s.publicKey, built_in_public_key);
  EXPECT_EQ(std::string(built_in_public_key).size(), 263u);
}

// The running host finds a relative skin in the folder of its own program.
TEST(HostSettingsTest, HostLooksForARelativeSkinBesideItsProgram) {
  qvtest::scratch_folder folder;
  folder.write("quorvin.ini", "[skin]\nskin=./phone.ini\n");
  host_session s(folder, "demo.app");
  std::filesystem::path program(executablePath());
  EXPECT_EQ(s.host->settings().skinPath, program.parent_path().string() + "/./phone.ini");
}

TEST(HostSettingsTest, SkinRelativeToTheProgramFolderAndItsValues) {
  qvtest::scratch_folder folder;
  folder.write("quorvin.ini", "[skin]\nskin=./skins/phone.ini\n[position]\nleft=5\ntop=-7\n[device]\npublicKey=abc\n");
  folder.write("skins/phone.ini",
               "[display]\nwidth=480\nheight=800\n[emulation]\nfonts= a.ttf  b.ttf \nskin=Phone\ntheme=Dark\n");
  HostSettings s = readHostSettings(folder.file("quorvin.ini"), folder.slash());
  EXPECT_EQ(s.skinPath, folder.slash() + "./skins/phone.ini");
  EXPECT_EQ(s.skin.width, 480);
  EXPECT_EQ(s.skin.height, 800);
  EXPECT_EQ(s.left, 5);
  EXPECT_EQ(s.top, -7);
  EXPECT_EQ(s.publicKey, "abc");
  // Values are trimmed, so the inner double blank alone gives an empty piece.
  EXPECT_EQ(s.skin.fonts, (std::vector<std::string>{"a.ttf", "", "b.ttf"}));
  EXPECT_EQ(s.skin.skinName, "Phone");
  EXPECT_EQ(s.skin.themeName, "Dark");
}

TEST(HostSettingsTest, SkinBitmapSizeIsRead) {
  qvtest::scratch_folder folder;
  folder.write("quorvin.ini", "[skin]\nskin=" + folder.file("skin.ini") + "\n");
  folder.write("skin.ini", "[skin]\nskin=face.bmp\n");
  std::string bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  bmp[18] = char(300 & 0xFF);
  bmp[19] = char(300 >> 8);
  bmp[22] = char(0x38);  // height -200 (top-down), two's complement
  bmp[23] = char(0xFF);
  bmp[24] = char(0xFF);
  bmp[25] = char(0xFF);
  folder.write("face.bmp", bmp);
  HostSettings s = readHostSettings(folder.file("quorvin.ini"), folder.slash());
  EXPECT_EQ(s.skin.bitmapWidth, 300);
  EXPECT_EQ(s.skin.bitmapHeight, 200);
}

TEST(HostSettingsTest, WindowPositionIsWrittenBackKeepingOtherLines) {
  qvtest::scratch_folder folder;
  folder.write("quorvin.ini", "; mine\n[skin]\nskin=x.ini\n");
  ASSERT_TRUE(writeWindowPosition(folder.file("quorvin.ini"), 12, 34));
  EXPECT_EQ(folder.read("quorvin.ini"), "; mine\n[skin]\nskin=x.ini\n[position]\nleft=12\ntop=34\n");
}

// Without a settings file the position makes one; a file that exists but
// cannot be read (one past the size limit) is not replaced by one that
// holds only the position.
TEST(HostSettingsTest, WindowPositionMakesAMissingFileAndLeavesAnUnreadableOne) {
  qvtest::scratch_folder folder;
  EXPECT_TRUE(writeWindowPosition(folder.file("quorvin.ini"), 5, 6));
  EXPECT_EQ(folder.read("quorvin.ini"), "[position]\nleft=5\ntop=6\n");
  std::string big(IniFile::max_file_bytes + 1, ';');
  folder.write("big.ini", big);
  EXPECT_FALSE(writeWindowPosition(folder.file("big.ini"), 5, 6));
  EXPECT_EQ(folder.read("big.ini"), big);
}

TEST(HostLogTest, LinesHaveTheirLevelTagsAndOutsideTextStaysAnArgument) {
  qvtest::scratch_folder folder;
  host_session s(folder, "none.app");
  std::string before = s.text();
  s.host->logInfo("Timer.instances\t%d", 3);
  s.host->logWarning("Destination: '%s'", "%n%s");
  EXPECT_EQ(s.text().substr(before.size()), "Log-M:\tTimer.instances\t3\nLog-W:\t0\tDestination: '%n%s'\n");
}

TEST(HostLogTest, IdentityAndHooks) {
  qvtest::scratch_folder folder;
  host_session s(folder, "none.app");
  EXPECT_EQ(std::string(s.host->deviceId().c_str()), "0xNOTAVAILABLE");
  EXPECT_EQ(std::string(s.host->publicKey().c_str()), built_in_public_key);
  EXPECT_EQ(std::string(s.host->applicationId().c_str()), "");
  EXPECT_FALSE(s.host->requestKeyboard(0, u""));
  EXPECT_FALSE(s.host->isTablet());
  EXPECT_EQ(s.host->surfaceConfig(), 6);
  EXPECT_EQ(quorvin::Host::create({}), s.host);  // the first host stays
}

// A camera setting is on unless the file sets it to 0.
TEST(HostSettingsTest, CameraSettingsAreOnUnlessSetToZero) {
  qvtest::scratch_folder folder;
  const std::pair<const char*, bool> rows[] = {
      {"", true}, {"[emulator]\n", true}, {"[emulator]\ncamera.x=0\n", false},
      {"[emulator]\ncamera.x=1\n", true}, {"[emulator]\ncamera.x=2\n", true}, {"[other]\ncamera.x=0\n", true},
  };
  for (auto [text, on] : rows) {
    folder.write("quorvin.ini", text);
    EXPECT_EQ(cameraSetting(folder.file("quorvin.ini"), "camera.x"), on) << text;
  }
  EXPECT_TRUE(cameraSetting(folder.file("missing.ini"), "camera.x"));
}

TEST(SettingsPath, TheProgramsPathWithoutItsExtension) {
  const std::pair<const char*, const char*> rows[] = {
      {"/usr/bin/quorvin", "/usr/bin/quorvin.ini"},
      {"/opt/quorvin.exe", "/opt/quorvin.ini"},
      {"/opt/quorvin-1.2/bin/quorvin", "/opt/quorvin-1.2/bin/quorvin.ini"},
      {"quorvin.bin", "quorvin.ini"},
      {"quorvin", "quorvin.ini"},
  };
  for (auto [exe, expected] : rows) EXPECT_EQ(settingsPathOf(exe), expected) << exe;
}

TEST(FrameTimingTest, SteadyFortyMillisecondFramesGiveTwentyFive) {
  FrameTiming timing;
  FrameStatistics stats;
  double now = 10000;
  timing.reset(now);
  timing.begin(now);
  now += 40;
  EXPECT_FALSE(timing.end(now, stats));  // closes the empty first window
  bool computed = false;
  for (int i = 0; i < 40 && !computed; ++i) {
    timing.begin(now);
    now += 40;
    computed = timing.end(now, stats);
  }
  EXPECT_TRUE(computed);
  EXPECT_DOUBLE_EQ(stats.avgFPS, 25);
  EXPECT_DOUBLE_EQ(stats.minFPS, 25);
  EXPECT_DOUBLE_EQ(stats.avgRender, 40);
}

// As the main loop calls it: the first pass resets the timing after its
// work began and ends 3 ms later; then every frame ends 40 ms after the last.
// The first end may fall exactly one window length after the clock's zero:
// it still closes the empty first window, so the first real one is whole.
TEST(FrameTimingTest, TheResettingPassGivesNoSample) {
  for (double start : {5000.0, FrameTiming::window_ms - 3}) {
    FrameTiming timing;
    FrameStatistics stats;
    double now = start;
    timing.reset(now);
    timing.begin(now);
    now += 3;
    EXPECT_FALSE(timing.end(now, stats));
    int frames = 0;
    bool computed = false;
    while (!computed && frames < 100) {
      now += 37;
      timing.begin(now);
      now += 3;
      computed = timing.end(now, stats);
      ++frames;
    }
    EXPECT_EQ(frames, 38) << start;  // the window closes at the first end 1500 ms after the first
    EXPECT_DOUBLE_EQ(stats.avgFPS, 25);
    EXPECT_DOUBLE_EQ(stats.maxFPS, 25);
    EXPECT_DOUBLE_EQ(stats.minRender, 3);
  }
}

// Frames given as (render, interval) in ms after the resetting pass, then
// one frame that closes the window; the statistics of the window.
FrameStatistics window_of(const std::vector<std::pair<double, double>>& frames) {
  FrameTiming timing;
  FrameStatistics stats;
  double now = 10000;
  timing.reset(now);
  timing.begin(now);
  EXPECT_FALSE(timing.end(now, stats));
  for (auto [render, interval] : frames) {
    timing.begin(now + interval - render);
    now += interval;
    EXPECT_FALSE(timing.end(now, stats));
  }
  timing.begin(now);
  now += FrameTiming::window_ms;
  EXPECT_EQ(timing.end(now, stats), !frames.empty());
  return stats;
}

TEST(FrameTimingTest, WindowStatisticsOfMixedFrames) {
  struct row {
    const char* name;
    std::vector<std::pair<double, double>> frames;
    FrameStatistics expected;  // avgFPS, minFPS, maxFPS, avgRender, minRender, maxRender
  };
  const row rows[] = {
      {"one frame", {{3, 40}}, {25, 25, 25, 3, 3, 3}},
      {"least first", {{1, 1}, {5, 49}, {21, 100}}, {20, 10, 1000, 9, 1, 21}},
      {"greatest first", {{21, 100}, {5, 49}, {1, 1}}, {20, 10, 1000, 9, 1, 21}},
      // A frame ending with the last has no rate of its own.
      {"zero interval", {{0, 0}, {2, 40}}, {50, 25, 0, 1, 0, 2}},
      {"only zero intervals", {{0, 0}, {0, 0}}, {0, 0, 0, 0, 0, 0}},
  };
  for (const row& r : rows) {
    FrameStatistics s = window_of(r.frames);
    EXPECT_DOUBLE_EQ(s.avgFPS, r.expected.avgFPS) << r.name;
    EXPECT_DOUBLE_EQ(s.minFPS, r.expected.minFPS) << r.name;
    EXPECT_DOUBLE_EQ(s.maxFPS, r.expected.maxFPS) << r.name;
    EXPECT_DOUBLE_EQ(s.avgRender, r.expected.avgRender) << r.name;
    EXPECT_DOUBLE_EQ(s.minRender, r.expected.minRender) << r.name;
    EXPECT_DOUBLE_EQ(s.maxRender, r.expected.maxRender) << r.name;
  }
  FrameStatistics none = window_of({});
  EXPECT_DOUBLE_EQ(none.avgFPS, 0);
}

// 250 frames in one window: the ring keeps the newest 200, each once.
TEST(FrameTimingTest, FullRingKeepsTheNewestFramesOnce) {
  std::vector<std::pair<double, double>> frames(50, {5, 5});
  for (int i = 0; i < FrameTiming::ring_size; ++i) frames.push_back({i % 5, 5});
  FrameStatistics s = window_of(frames);
  EXPECT_DOUBLE_EQ(s.avgRender, 2);
  EXPECT_DOUBLE_EQ(s.maxRender, 4);
  EXPECT_DOUBLE_EQ(s.minRender, 0);
}

TEST(FrameTimingTest, OnlyTheWindowsOwnSamplesCount) {
  FrameTiming timing;
  FrameStatistics stats;
  double now = 0;
  timing.reset(now);
  timing.end(now, stats);
  // 300 slow frames overflow the ring of 200; only the newest 200 count.
  for (int i = 0; i < 300; ++i) {
    timing.begin(now);
    now += i < 100 ? 10 : 4;
    timing.end(now, stats);
  }
  EXPECT_DOUBLE_EQ(stats.maxRender, 10);  // the first window: 1500 ms of 10 ms frames
  for (int i = 0; i < 400; ++i) {
    timing.begin(now);
    now += 4;
    timing.end(now, stats);
  }
  EXPECT_DOUBLE_EQ(stats.maxRender, 4);
  EXPECT_DOUBLE_EQ(stats.avgFPS, 250);
}

}  // namespace
}  // namespace qv_host_test
