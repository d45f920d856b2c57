// The desktop window over SDL's dummy video driver, whose one display is
// 1024 x 768: where a window is placed, and the picture presented into its
// client area at one, two and half its size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "platform/sdl_window.h"

namespace {

std::unique_ptr<SdlWindow> dummy_window(int left, int top, int width, int height) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<SdlWindow> w = SdlWindow::create("test", left, top, width, height, error);
  EXPECT_NE(w, nullptr) << error;
  return w;
}

struct place_case {
  const char* name;
  int left, top;
  int placed_left, placed_top;
};

void PrintTo(const place_case& c, std::ostream* os) { *os << c.name; }

// A 240 x 320 window on the 1024 x 768 display.
const place_case place_cases[] = {
    {"Inside", 100, 100, 100, 100},
    {"PastRightAndBottomEndsAtTheEdges", 5000, 5000, 784, 448},
    {"NegativeStartsAtZero", -50, -50, 0, 0},
    {"EachSideOnItsOwn", 900, -3, 784, 0},
    {"AtTheEdges", 784, 448, 784, 448},
};

class WindowPlacement : public ::testing::TestWithParam<place_case> {};

TEST_P(WindowPlacement, KeepsTheWindowOnTheDisplay) {
  std::unique_ptr<SdlWindow> w = dummy_window(GetParam().left, GetParam().top, 240, 320);
  ASSERT_NE(w, nullptr);
  int left = -1, top = -1;
  w->position(&left, &top);
  EXPECT_EQ(left, GetParam().placed_left);
  EXPECT_EQ(top, GetParam().placed_top);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowPlacement, ::testing::ValuesIn(place_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The client area's pixels, row by row.
std::vector<uint32_t> client_pixels(const SdlWindow& w, int width, int height) {
  std::vector<uint32_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0xdeadbe;
      EXPECT_TRUE(w.clientPixel(x, y, rgb));
      out.push_back(rgb);
    }
  return out;
}

constexpr uint32_t W = 0xffffff;

TEST(SdlWindowPresent, ZoomedPictureIsCopiedOpaqueAndTheRestIsWhite) {
  std::unique_ptr<SdlWindow> w = dummy_window(0, 0, 5, 5);
  ASSERT_NE(w, nullptr);
  // Two rows of two pixels, 12 bytes apart; the alpha bytes differ and
  // must not count.
  const uint32_t picture[] = {0xff102030, 0x00405060, 0xdeadbeef, 0x80708090, 0x7fa0b0c0, 0x12345678};
  w->present(picture, 2, 2, 12, 4, 4);
  uint32_t a = 0x102030, b = 0x405060, c = 0x708090, d = 0xa0b0c0;
  EXPECT_EQ(client_pixels(*w, 5, 5), (std::vector<uint32_t>{a, a, b, b, W,  //
                                                             a, a, b, b, W,  //
                                                             c, c, d, d, W,  //
                                                             c, c, d, d, W,  //
                                                             W, W, W, W, W}));
  uint32_t rgb;
  EXPECT_FALSE(w->clientPixel(5, 0, rgb));
  EXPECT_FALSE(w->clientPixel(0, -1, rgb));
}

TEST(SdlWindowPresent, PictureAtItsSizeAndAtHalfItsSize) {
  std::unique_ptr<SdlWindow> w = dummy_window(0, 0, 4, 4);
  ASSERT_NE(w, nullptr);
  std::vector<uint32_t> picture(16);
  for (uint32_t i = 0; i < 16; ++i) picture[i] = 0xff000000 | i * 0x010101;
  w->present(picture.data(), 4, 4, 16, 4, 4);
  std::vector<uint32_t> same(16);
  for (int i = 0; i < 16; ++i) same[size_t(i)] = picture[size_t(i)] & 0xffffff;
  EXPECT_EQ(client_pixels(*w, 4, 4), same);
  // At half size each shown pixel is the one under its centre: the second
  // of each pair in the second of each pair of rows.
  w->present(picture.data(), 4, 4, 16, 2, 2);
  std::vector<uint32_t> half = client_pixels(*w, 4, 4);
  EXPECT_EQ(std::vector<uint32_t>(half.begin(), half.begin() + 2), (std::vector<uint32_t>{0x050505, 0x070707}));
  EXPECT_EQ(std::vector<uint32_t>(half.begin() + 4, half.begin() + 6), (std::vector<uint32_t>{0x0d0d0d, 0x0f0f0f}));
  EXPECT_EQ(half[2], W);
  EXPECT_EQ(half[15], W);
}

TEST(SdlWindowPresent, ResizedWindowShowsThePictureAtItsNewSize) {
  std::unique_ptr<SdlWindow> w = dummy_window(0, 0, 2, 2);
  ASSERT_NE(w, nullptr);
  const uint32_t picture[] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0xff000000};
  w->setClientSize(6, 6);
  w->present(picture, 2, 2, 8, 6, 6);
  std::vector<uint32_t> shown = client_pixels(*w, 6, 6);
  EXPECT_EQ(shown[0], 0x0000ffu);
  EXPECT_EQ(shown[5], 0x00ff00u);
  EXPECT_EQ(shown[30], 0xff0000u);
  EXPECT_EQ(shown[35], 0x000000u);
}

}  // namespace
