// Paint objects and the paints they share: references taken and released,
// the counter, and the alpha warning while the debug flag is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nolvek.h"
#include "graphics/drawing_counters.h"
#include "graphics/paint_binding.h"
#include "graphics/sk_mask_filter.h"
#include "graphics/sk_paint.h"
#include "host/base/flags.h"
#include "host/base/host.h"
#include "tests/graphics/graphics_vm.h"

namespace qvtest {
namespace {

// Stores v as a script global. The pin holds the value while the symbol is made and the property
// written, since a fresh paint object has no other root until the global refers to it; the bits
// are therefore read back from the pin.
void set_global(graphics_vm& g, const char* name, nolvek_value v) {
  nlv::pinned held(g.vm, nlv::value{v});
  nolvek::put_prop(g.vm, g.vm->global_object().bits, nolvek::make_symbol(name), held.get().bits);
}

TEST(PaintBinding, ASharedPaintOutlivesItsObjectAndChangesShowThrough) {
  graphics_vm g;
  // The test owns the first reference and gives it up with the unref at the end; the script object
  // adds the second.
  auto* shared = new SkPaint;  // a text view's own paint
  // The counter is shared by the whole process, so the checks compare with its value at this point
  // rather than with 0.
  int before = paint_instances.count();
  set_global(g, "viewPaint", newPaintObject(*g.group, shared));
  EXPECT_EQ(shared->getRefCnt(), 2);
  EXPECT_EQ(paint_instances.count(), before + 1);
  EXPECT_EQ(g.run(u"viewPaint.color = 0xFF00FF00; viewPaint.textSize = 30;"), "");
  EXPECT_EQ(shared->getColor(), 0xFF00FF00u);
  EXPECT_EQ(shared->getTextSize(), 30);
  g.run(u"viewPaint = null;");
  // Clearing the global only makes the object unreachable. Its reference and its count are given
  // back when it is collected, so both are read after this call.
  g.vm->collect_garbage();
  EXPECT_EQ(shared->getRefCnt(), 1);
  EXPECT_EQ(paint_instances.count(), before);
  shared->unref();
}

// A paint that tells when it is deleted.
struct watched_paint final : SkPaint {
  explicit watched_paint(bool& gone) : gone_(gone) {}
  // The base destructor is virtual, so this runs even when the last unref deletes the paint as an
  // SkPaint.
  ~watched_paint() override { gone_ = true; }
  // Refers to a flag outside the paint, which can still be read after the deletion; that flag must
  // outlive the paint.
  bool& gone_;
};

TEST(PaintBinding, ObjectsOverAPaintNeverDeleteItWhileItsOwnerHoldsIt) {
  graphics_vm g;
  bool gone = false;
  auto* shared = new watched_paint(gone);
  // Two objects over one paint take a reference each: the count goes from 1 to 3, and back to 1
  // once both are collected.
  set_global(g, "a", newPaintObject(*g.group, shared));
  set_global(g, "b", newPaintObject(*g.group, shared));
  g.run(u"a = null; b = null;");
  g.vm->collect_garbage();
  // Stops the test here on failure, as the next line would otherwise read a deleted paint.
  ASSERT_FALSE(gone);
  EXPECT_EQ(shared->getRefCnt(), 1);
  shared->unref();
  EXPECT_TRUE(gone);
}

TEST(PaintBinding, ConstructedPaintsAreCountedAndReleased) {
  graphics_vm g;
  int before = paint_instances.count();
  // The global list keeps all 50 objects reachable, so a collection during the loop can't lower
  // the count.
  g.run(u"var list = []; for (var i = 0; i < 50; i++) list.push(new Paint());");
  EXPECT_EQ(paint_instances.count(), before + 50);
  g.run(u"list = null;");
  g.vm->collect_garbage();
  EXPECT_EQ(paint_instances.count(), before);
}

TEST(PaintBinding, EffectsLiveOnInThePaintAfterTheirObjects) {
  graphics_vm g;
  auto* shared = new SkPaint;
  set_global(g, "p", newPaintObject(*g.group, shared));
  g.run(u"p.shader = Shader.linear({start: {x: 0, y: 0}, end: {x: 9, y: 0}}, [1, 2], null);"
        u"p.maskFilter = MaskFilter.blur(0); p.colorFilter = ColorFilter.grayscale();");
  // Removes the script's own shader and filter objects. A shader count of 1 afterwards is the
  // paint's reference alone, which shows both that the paint took one and that the script object
  // gave its own back.
  g.vm->collect_garbage();
  ASSERT_NE(shared->getShader(), nullptr);
  EXPECT_EQ(shared->getShader()->getRefCnt(), 1);
  EXPECT_EQ(shared->getMaskFilter(), nullptr);  // a blur of radius 0 is none
  EXPECT_NE(shared->getColorFilter(), nullptr);
  // Assigning null must clear an effect already set, and a blur with a real radius must arrive
  // where the radius of 0 left none.
  g.run(u"p.colorFilter = null; p.maskFilter = MaskFilter.blur(2);");
  EXPECT_EQ(shared->getColorFilter(), nullptr);
  EXPECT_NE(shared->getMaskFilter(), nullptr);
  shared->unref();
}

// Every name of each symbol setting, the first and the last included,
// reaches the paint as its own value and reads back as its name.
TEST(PaintBinding, EachSymbolSettingReachesThePaintAndReadsBack) {
  graphics_vm g;
  auto* shared = new SkPaint;
  set_global(g, "p", newPaintObject(*g.group, shared));
  // Each row holds a script assignment, the name expected back, and a getter with its native
  // value. The getters return int so that settings of different enum types fit one table; both
  // orders of fill and stroke read back as stroke+fill.
  const struct {
    const char16_t* assign;
    const char* read_back;
    int (*native)(const SkPaint&);
    int value;
  } cases[] = {
      {u"p.style = #fill", "fill", [](const SkPaint& q) { return int(q.getStyle()); }, SkPaint::kFill_Style},
      {u"p.style = #stroke", "stroke", [](const SkPaint& q) { return int(q.getStyle()); }, SkPaint::kStroke_Style},
      {u"p.style = #fill+stroke", "stroke+fill", [](const SkPaint& q) { return int(q.getStyle()); },
       SkPaint::kStrokeAndFill_Style},
      {u"p.style = #stroke+fill", "stroke+fill", [](const SkPaint& q) { return int(q.getStyle()); },
       SkPaint::kStrokeAndFill_Style},
      {u"p.strokeCap = #butt", "butt", [](const SkPaint& q) { return int(q.getStrokeCap()); }, SkPaint::kButt_Cap},
      {u"p.strokeCap = #round", "round", [](const SkPaint& q) { return int(q.getStrokeCap()); }, SkPaint::kRound_Cap},
      {u"p.strokeCap = #square", "square", [](const SkPaint& q) { return int(q.getStrokeCap()); }, SkPaint::kSquare_Cap},
      {u"p.strokeJoin = #miter", "miter", [](const SkPaint& q) { return int(q.getStrokeJoin()); }, SkPaint::kMiter_Join},
      {u"p.strokeJoin = #round", "round", [](const SkPaint& q) { return int(q.getStrokeJoin()); }, SkPaint::kRound_Join},
      {u"p.strokeJoin = #bevel", "bevel", [](const SkPaint& q) { return int(q.getStrokeJoin()); }, SkPaint::kBevel_Join},
      {u"p.textAlign = #left", "left", [](const SkPaint& q) { return int(q.getTextAlign()); }, SkPaint::kLeft_Align},
      {u"p.textAlign = #right", "right", [](const SkPaint& q) { return int(q.getTextAlign()); }, SkPaint::kRight_Align},
      {u"p.textAlign = #center", "center", [](const SkPaint& q) { return int(q.getTextAlign()); },
       SkPaint::kCenter_Align},
  };
  // Each setting starts from another value, so that no case passes by
  // leaving the paint as it was.
  EXPECT_EQ(g.run(u"p.style = #stroke; p.strokeCap = #square; p.strokeJoin = #bevel; p.textAlign = #right;"), "");
  for (const auto& c : cases) {
    std::u16string code = c.assign;
    // Cuts the property out of the assignment: "p.style = #fill" gives "p.style", and the script
    // run is "p.style = #fill; = p.style;", which assigns and then prints.
    std::u16string property = code.substr(0, code.find(u" ="));
    EXPECT_EQ(g.run(code + u"; = " + property + u";"), c.read_back) << c.read_back;
    // Asks the paint itself, because a setter and getter sharing the same wrong mapping would
    // still agree on the name.
    EXPECT_EQ(c.native(*shared), c.value) << c.read_back;
  }
  shared->unref();
}

// The blur's style and flags names, first and last of each list, reach the
// filter as their values (the flags' are not their positions).
TEST(PaintBinding, BlurNamesReachTheFilter) {
  graphics_vm g;
  auto* shared = new SkPaint;
  set_global(g, "p", newPaintObject(*g.group, shared));
  // The arguments are pasted into the blur call. Rows that leave some out check the defaults:
  // normal for the style and none for the flags.
  const struct {
    const char16_t* arguments;
    SkBlurMaskFilter::BlurStyle style;
    uint32_t flags;
  } cases[] = {
      {u"4", SkBlurMaskFilter::kNormal_BlurStyle, SkBlurMaskFilter::kNone_BlurFlag},
      {u"4, #normal, #none", SkBlurMaskFilter::kNormal_BlurStyle, SkBlurMaskFilter::kNone_BlurFlag},
      {u"4, #solid, #ignoreTransform", SkBlurMaskFilter::kSolid_BlurStyle, SkBlurMaskFilter::kIgnoreTransform_BlurFlag},
      {u"4, #outer, #all", SkBlurMaskFilter::kOuter_BlurStyle, SkBlurMaskFilter::kAll_BlurFlag},
      {u"4, #inner", SkBlurMaskFilter::kInner_BlurStyle, SkBlurMaskFilter::kNone_BlurFlag},
  };
  for (const auto& c : cases) {
    std::u16string arguments = c.arguments;
    EXPECT_EQ(g.run(u"p.maskFilter = MaskFilter.blur(" + arguments + u");"), "");
    // The cast is unchecked and relies on the filter having just been made by MaskFilter.blur. The
    // null check must stop the test, since the pointer is used right after it.
    auto* blur = static_cast<const SkBlurMaskFilter*>(shared->getMaskFilter());
    ASSERT_NE(blur, nullptr);
    // Narrows the text one unit at a time for the message, which works because the arguments are
    // plain ASCII.
    EXPECT_EQ(blur->style(), c.style) << std::string(arguments.begin(), arguments.end());
    EXPECT_EQ(blur->flags(), c.flags) << std::string(arguments.begin(), arguments.end());
  }
  shared->unref();
}

TEST(PaintBinding, AlphaOutOfRangeIsClampedAndWarnedOnlyInDebug) {
  // Declared before the VM and so destroyed after it, which keeps the log in place for as long as
  // scripts can write to it.
  log_host host;
  graphics_vm g;
  g.run(u"var p = new Paint(); p.alpha = 300;");
  EXPECT_TRUE(host.lines.empty());
  // The flag is global, so it is raised just around the script under test and put back to 0 for
  // the tests that follow.
  verbose = 1;
  g.run(u"p.alpha = -5; p.alpha = 7;");
  verbose = 0;
  EXPECT_EQ(g.run(u"= p.alpha;"), "7");
  std::vector<std::string> expected = {"Log-W:\t0\tAlpha out of range! Value = -5\n"};
  std::vector<std::string> warnings;
  // Keeps the lines that start with the warning prefix, so other output written while the flag is
  // on doesn't matter.
  for (const auto& l : host.lines)
    if (l.rfind("Log-W:", 0) == 0) warnings.push_back(l);
  EXPECT_EQ(warnings, expected);
}

// The value read back is the one kept, at and one past each end; only the
// values outside 0..255 warn.
TEST(PaintBinding, AlphaReadsBackClampedAtAndBeyondEachEnd) {
  log_host host;
  graphics_vm g;
  g.run(u"var p = new Paint();");
  verbose = 1;
  // Reads alpha back after each assignment: 256 and 300 come back as 255 and -1 as 0, while the
  // values inside the range are unchanged.
  std::string seen = g.run(u"var r = []; for (var a in [0, 255, 256, 300, -1, 1, 254]) { p.alpha = a; r.push(p.alpha); } = r.join();");
  verbose = 0;
  EXPECT_EQ(seen, "0,255,255,255,0,1,254");
  std::vector<std::string> warnings;
  for (const auto& l : host.lines)
    if (l.rfind("Log-W:", 0) == 0) warnings.push_back(l);
  // Warnings carry the value as assigned, not as clamped, in the order of the assignments; 0 and
  // 255 are in range and give none.
  std::vector<std::string> expected = {"Log-W:\t0\tAlpha out of range! Value = 256\n",
                                       "Log-W:\t0\tAlpha out of range! Value = 300\n",
                                       "Log-W:\t0\tAlpha out of range! Value = -1\n"};
  EXPECT_EQ(warnings, expected);
}

}  // namespace
}  // namespace qvtest
