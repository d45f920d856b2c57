// A TextView's text work uses the fonts of the running application: the
// skin's list, the program's library and the application's folder, even
// when no Paint, Canvas or Typeface made them ready first.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "graphics/font_host.h"
#include "graphics/sk_typeface.h"
#include "tests/graphics/canvas_test_util.h"
#include "tests/views/view_app.h"

namespace qv_views_test {
namespace {

struct first_work {
  const char* name;
  const char16_t* code;  // the first text work of a new TextView t
};

class TextViewFonts : public testing::TestWithParam<first_work> {
 protected:
  void TearDown() override { use_test_fonts(); }
};

// The application's folder is "demo"; its serif face is named in the skin's
// list the way an application font is, so only the host's configuration
// files it, ahead of the distribution's copy.
TEST_P(TextViewFonts, FirstTextWorkFilesTheApplicationsFont) {
  view_app app("portrait", "[emulation]\nfonts=freesans-r.ttf demo\\serif.ttf\n");
  {
    std::ifstream in(std::string(kSystemFontFolder) + "/FreeSerif.ttf", std::ios::binary);
    std::ofstream out(app.folder.file("demo/serif.ttf"), std::ios::binary);
    out << in.rdbuf();
  }
  std::u16string code = std::u16string(u"var t = new Quorvin.TextView(\"t\"); ") + GetParam().code;
  EXPECT_EQ(app.run(code), "");
  sk_sp<SkTypeface> serif(SkTypeface::CreateFromName("FreeSerif", SkTypeface::kNormal));
  ASSERT_TRUE(serif);
  EXPECT_EQ(serif->path(), app.folder.file("demo/serif.ttf"));
}

const first_work first_works[] = {
    {"setting_the_text", u"t.text = \"ab\";"},
    {"get", u"t.get();"},
};

INSTANTIATE_TEST_SUITE_P(Works, TextViewFonts, testing::ValuesIn(first_works),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv_views_test
