// Every text entry of the script classes makes the running program's fonts
// ready first: the skin's list and the application's folder, as the host
// gives them, even when it is the first text work of the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "core/codepage.h"
#include "engine/nolvek.h"
#include "graphics/sk_canvas.h"
#include "graphics/sk_typeface.h"
#include "host/base/virtual_path.h"
#include "tests/graphics/graphics_vm.h"
#include "tests/scratch_folder.h"

namespace qvtest {
namespace {

// A host whose skin lists a serif face in the application's folder "demo":
// only the host's configuration files that copy, ahead of the
// distribution's own FreeSerif.
class skin_host : public log_host {
 public:
  const std::vector<std::string>* fontList() const override { return &fonts; }
  std::vector<std::string> fonts{"freesans-r.ttf", "demo\\serif.ttf"};
};

// A text entry of the script classes, run with a Paint "p" and a Canvas
// "canvas" over a small bitmap.
struct text_entry {
  const char* name;
  const char16_t* code;
};

const text_entry kEntries[] = {
    {"measureText", u"p.measureText(\"ab\")"},
    {"fontAscent", u"p.fontAscent"},
    {"fontSpacing", u"p.fontSpacing"},
    {"typeface", u"p.typeface"},
    {"fromName", u"Typeface.fromName(\"FreeSans\")"},
    {"drawText", u"canvas.drawText(\"ab\", 1, 8, p)"},
    {"drawTextBox", u"canvas.drawTextBox(\"ab\", 0, 0, 16, 16, p)"},
};

void PrintTo(const text_entry& e, std::ostream* os) { *os << e.name; }

class HostFontsTest : public testing::TestWithParam<text_entry> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.file("demo"));
    std::filesystem::copy_file(std::string(kSystemFontFolder) + "/FreeSerif.ttf", folder.file("demo/serif.ttf"));
    setAppRoot(tool::wide_of(folder.file("demo/")));
  }
  void TearDown() override {
    setAppRoot(saved_app);
    use_test_fonts();
  }
  tool::wstring saved_app = applicationRoot();
  scratch_folder folder;
  skin_host host;
};

TEST_P(HostFontsTest, FirstTextWorkFilesTheSkinsApplicationFont) {
  graphics_vm g;
  SkBitmap device = blank_bitmap(16, 16);
  SkCanvas canvas(device);
  nlv::pinned object(g.vm, nlv::value{g.group->newCanvas(&canvas)});
  nolvek::put_prop(g.vm, g.vm->global_object().bits, nolvek::make_symbol("canvas"), object.get().bits);
  ASSERT_EQ(g.run(u"var p = new Paint(); var r = " + std::u16string(GetParam().code) + u";"), "");
  sk_sp<SkTypeface> serif(SkTypeface::CreateFromName("FreeSerif", SkTypeface::kNormal));
  ASSERT_TRUE(serif);
  EXPECT_EQ(serif->path(), folder.file("demo/serif.ttf"));
}

INSTANTIATE_TEST_SUITE_P(Entries, HostFontsTest, testing::ValuesIn(kEntries),
                         [](const testing::TestParamInfo<text_entry>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qvtest
