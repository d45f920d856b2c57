// The host's settings, skin, log lines, identity and frame statistics.
#include "host/base/flags.h"
#include "host/frame_timing.h"
#include "host/settings.h"
#include "tests/host/host_session.h"

namespace qv_host_test {
namespace {

TEST(HostSettingsTest, WithoutFilesTheDefaultsHold) {
  temp_folder folder;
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

TEST(HostSettingsTest, SkinRelativeToTheProgramFolderAndItsValues) {
  temp_folder folder;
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
  temp_folder folder;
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
  temp_folder folder;
  folder.write("quorvin.ini", "; mine\n[skin]\nskin=x.ini\n");
  ASSERT_TRUE(writeWindowPosition(folder.file("quorvin.ini"), 12, 34));
  EXPECT_EQ(folder.read("quorvin.ini"), "; mine\n[skin]\nskin=x.ini\n[position]\nleft=12\ntop=34\n");
}

TEST(HostLogTest, LinesHaveTheirLevelTagsAndOutsideTextStaysAnArgument) {
  temp_folder folder;
  host_session s(folder, "none.app");
  std::string before = s.text();
  s.host->logInfo("Timer.instances\t%d", 3);
  s.host->logWarning("Destination: '%s'", "%n%s");
  EXPECT_EQ(s.text().substr(before.size()), "Log-M:\tTimer.instances\t3\nLog-W:\t0\tDestination: '%n%s'\n");
}

TEST(HostLogTest, IdentityAndHooks) {
  temp_folder folder;
  host_session s(folder, "none.app");
  EXPECT_EQ(std::string(s.host->deviceId().c_str()), "0xNOTAVAILABLE");
  EXPECT_EQ(std::string(s.host->publicKey().c_str()), built_in_public_key);
  EXPECT_EQ(std::string(s.host->applicationId().c_str()), "");
  EXPECT_FALSE(s.host->requestKeyboard(0, u""));
  EXPECT_FALSE(s.host->isTablet());
  EXPECT_EQ(s.host->surfaceConfig(), 6);
  EXPECT_EQ(quorvin::Host::create({}), s.host);  // the first host stays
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
TEST(FrameTimingTest, TheResettingPassGivesNoSample) {
  FrameTiming timing;
  FrameStatistics stats;
  double now = 5000;
  timing.reset(now);
  timing.begin(now);
  now += 3;
  EXPECT_FALSE(timing.end(now, stats));
  int frames = 0;
  bool computed = false;
  while (!computed) {
    now += 37;
    timing.begin(now);
    now += 3;
    computed = timing.end(now, stats);
    ++frames;
  }
  EXPECT_EQ(frames, 38);  // the window closes at the first end 1500 ms after the first
  EXPECT_DOUBLE_EQ(stats.avgFPS, 25);
  EXPECT_DOUBLE_EQ(stats.maxFPS, 25);
  EXPECT_DOUBLE_EQ(stats.minRender, 3);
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
