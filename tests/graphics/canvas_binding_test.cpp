// The Canvas class through scripts, drawing on a bitmap the test holds: the
// argument refusals in the order they are tested, what clipRect and save
// keep, and a canvas refused once its event is over or when a script made
// the object itself.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "canvas_test_util.h"
#include "graphics/canvas_event.h"
#include "engine/nolvek.h"
#include "graphics/sk_canvas.h"
#include "graphics/sk_matrix.h"
#include "tests/graphics/graphics_vm.h"

namespace qvtest {
namespace {

constexpr SkPMColor kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

// A VM whose global "canvas" draws on a 16x16 white bitmap, with a red
// paint "paint" and a 2x2 blue Bitmap "bitmap".
struct canvas_vm {
  // The canvas draws into the same pixels that device refers to, so the tests read results from
  // device without asking the canvas. The script object gets a plain pointer; the unique_ptr keeps
  // ownership, which lets a test destroy the native canvas while the script still holds its
  // object.
  canvas_vm() : device(blank_bitmap(16, 16)), canvas(std::make_unique<SkCanvas>(device)) {
    set_global("canvas", g.group->newCanvas(canvas.get()));
    set_global("bitmap", g.group->newBitmap(new SkBitmap(blank_bitmap(2, 2, 0xFF0000FF))));
    // With anti-aliasing off a covered pixel is exactly kRed and its neighbour exactly kWhite, so
    // tests can compare whole pixel values at the edges of shapes.
    g.run(u"var paint = new Paint(); paint.antiAlias = false; paint.color = 0xFFFF0000;");
  }
  void set_global(const char* name, nolvek_value v) {
    // The value is pinned before the symbol is made, and the store reads it back from the pin, not
    // from v. Keep that order when changing this.
    nlv::pinned object(g.vm, nlv::value{v});
    nolvek::put_prop(g.vm, g.vm->global_object().bits, nolvek::make_symbol(name), object.get().bits);
  }
  // What the code answers, or the message of the error it raised.
  std::string attempt(const std::u16string& code) {
    // Prefixing the empty string turns the result into text, so a comparison answers "true". Most
    // tests end a call with "== canvas", which checks in one answer that nothing was raised and
    // that the method returned the canvas for chaining.
    return g.run(u"try { = \"\" + (" + code + u"); } catch (e) { = e.message; }");
  }
  // Members are built in this order and destroyed in reverse: the canvas needs device to exist
  // when it is made, and it goes away before the bitmap and the VM do.
  graphics_vm g;
  SkBitmap device;
  std::unique_ptr<SkCanvas> canvas;
};

struct refusal_case {
  const char* name;
  const char16_t* code;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would appear as raw bytes.
void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

// Messages are compared in full, so the differences between methods count, down to the final "!".
// "parameter N" counts from 0, while "5th argument" counts from 1. A row also fixes which test
// comes first: drawRect(0, 0, 9) lacks both its fourth number and its paint, and the answer is
// about the number. A paint that may be left out, as in drawBitmap, is still refused when it is
// given as null.
const refusal_case kRefusals[] = {
    {"save_string", u"canvas.save(\"matrix\")", "Symbol expected"},
    {"save_unknown", u"canvas.save(#everything)", "Unknown saveFlags"},
    {"concat_no_matrix", u"canvas.concat(new Path())", "Instance of Matrix required"},
    {"translate_string", u"canvas.translate(\"a\", 1)", "parameter 0, expecting float"},
    {"text_no_paint", u"canvas.drawText(\"a\", 1, 2, null)", "Instance of Paint required!"},
    {"text_float_y", u"canvas.drawText(\"a\", 1, 2.5, paint)", "parameter 2, expecting integer"},
    {"text_box_no_paint", u"canvas.drawTextBox(\"a\", 0, 0, 9, 9, 3)", "Instance of Paint expected"},
    {"text_box_align_string", u"canvas.drawTextBox(\"a\", 0, 0, 9, 9, paint, \"center\")", "Symbol expected"},
    {"text_box_align_unknown", u"canvas.drawTextBox(\"a\", 0, 0, 9, 9, paint, #middle)", "Unknown alignment"},
    {"line_no_paint", u"canvas.drawLine(0, 0, 9, 9)", "5th argument: instance of Paint required!"},
    {"rect_no_paint", u"canvas.drawRect(0, 0, 9, 9, {})", "5th argument: instance of Paint required!"},
    {"round_rect_no_paint", u"canvas.drawRoundRect(0, 0, 9, 9, 2, 2, null)", "7th argument: instance of Paint required!"},
    {"rect_missing_integer", u"canvas.drawRect(0, 0, 9)", "parameter 3, expecting integer"},
    {"circle_no_paint", u"canvas.drawCircle(5, 5, 3, 1)", "Instance of Paint required"},
    {"oval_no_paint", u"canvas.drawOval(0, 0, 9, 9, null)", "Instance of Paint required"},
    {"bitmap_no_bitmap", u"canvas.drawBitmap(paint, 0, 0)", "Instance of Bitmap required!"},
    {"bitmap_null_paint", u"canvas.drawBitmap(bitmap, 0, 0, null)", "Instance of Paint required!"},
    {"bitmap_matrix_no_matrix", u"canvas.drawBitmapMatrix(bitmap, 3)", "Instance of Matrix required"},
    {"bitmap_matrix_no_bitmap", u"canvas.drawBitmapMatrix(3, new Matrix())", "Instance of Bitmap required"},
    {"bitmap_matrix_bad_paint", u"canvas.drawBitmapMatrix(bitmap, new Matrix(), 1)", "Instance of Paint required"},
    {"bitmap_rect_no_bitmap", u"canvas.drawBitmapRect(1, 0, 0, 1, 1, 0, 0, 1, 1)", "Instance of Bitmap required"},
    {"bitmap_rect_bad_paint", u"canvas.drawBitmapRect(bitmap, 0, 0, 1, 1, 0, 0, 1, 1, null)",
     "Instance of Paint required"},
    {"nine_no_bitmap", u"canvas.drawBitmapNine(null, 0, 0, 9, 9)", "Instance of Bitmap required!"},
    {"nine_bad_paint", u"canvas.drawBitmapNine(bitmap, 0, 0, 9, 9, 2)", "Instance of Paint required!"},
    {"path_no_path", u"canvas.drawPath(new Matrix(), paint)", "Instance of Path required!"},
    {"path_no_paint", u"canvas.drawPath(new Path(), null)", "Instance of Paint required!"},
    {"points_mode_string", u"canvas.drawPoints(\"points\", [{x: 1, y: 1}], paint)", "Symbol required"},
    {"points_mode_unknown", u"canvas.drawPoints(#dots, [{x: 1, y: 1}], paint)", "Invalid mode"},
    {"points_not_array", u"canvas.drawPoints(#points, {x: 1, y: 1}, paint)", "Array required"},
    {"points_empty", u"canvas.drawPoints(#points, [], paint)", "Invalid array"},
    {"points_no_paint", u"canvas.drawPoints(#lines, [{x: 1, y: 1}], 0)", "Instance of Paint required!"},
    {"points_float", u"canvas.drawPoints(#points, [{x: 1, y: 1}, {x: 1.5, y: 2}], paint)", "Integer required"},
    {"points_missing_y", u"canvas.drawPoints(#points, [{x: 1}], paint)", "Integer required"},
    {"points_element_not_object", u"canvas.drawPoints(#points, [3], paint)", "Integer required"},
};

class CanvasRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(CanvasRefusal, RaisesItsMessageAndDrawsNothing) {
  canvas_vm v;
  EXPECT_EQ(v.attempt(GetParam().code), GetParam().message);
  EXPECT_EQ(pixel(v.device, 1, 1), kWhite);
  // The count of a fresh canvas is 1, so a refused save must not have pushed a level before it
  // raised.
  EXPECT_EQ(v.canvas->getSaveCount(), 1);
}

// The names become part of the test names, so each must be unique within its table and use only
// letters, digits and underscores. The same holds for the other tables below.
INSTANTIATE_TEST_SUITE_P(Methods, CanvasRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<refusal_case>& i) { return std::string(i.param.name); });

TEST(CanvasBinding, DrawsAndChainsThroughEveryKind) {
  canvas_vm v;
  use_test_fonts();
  EXPECT_EQ(v.attempt(u"canvas.drawRect(0, 0, 4, 4, paint).drawLine(0, 8, 15, 8, paint)"
                      u".drawCircle(12, 3, 2, paint).drawOval(0, 10, 4, 14, paint)"
                      u".drawRoundRect(10, 10, 15, 15, 1, 1, paint).drawPath(new Path(), paint)"
                      u".drawPoints(#polygon, [{x: 5, y: 12}, {x: 8, y: 15}], paint)"
                      u".drawText(\"Hi\", 5, 6, paint).drawTextBox(\"Hi there\", 0, 0, 16, 16, paint, #end)"
                      u".drawBitmapRect(bitmap, 0, 0, 1, 1, 0, 0, 1, 1) == canvas"),
            "true");
  // The last call of the chain paints blue over pixel (0, 0) alone, so (1, 1) still shows the red
  // of the first rectangle.
  EXPECT_EQ(pixel(v.device, 1, 1), kRed);
  EXPECT_EQ(pixel(v.device, 14, 8), kRed);
}

TEST(CanvasBinding, ClearBlendsOverTheClip) {
  canvas_vm v;
  // A colour with alpha 0 leaves the white untouched, which shows that clear blends and does not
  // overwrite. The number 1.5 is accepted without an error and changes nothing visible either.
  EXPECT_EQ(v.attempt(u"canvas.clear(0x00FF0000).clear(1.5) == canvas"), "true");
  EXPECT_EQ(pixel(v.device, 0, 0), kWhite);
  EXPECT_EQ(v.attempt(u"canvas.clipRect(2, 2, 4, 4).clear(0xFF0000FF) == canvas"), "true");
  EXPECT_EQ(pixel(v.device, 2, 2), 0xFF0000FFu);
  // The clip's right and bottom edges are exclusive: the rectangle from 2 to 4 holds pixels 2 and
  // 3, and (4, 4) is the first one outside.
  EXPECT_EQ(pixel(v.device, 4, 4), kWhite);
}

struct clip_case {
  const char* name;
  const char16_t* op;
  const char* answer;
  SkIRect bounds;
};

void PrintTo(const clip_case& c, std::ostream* os) { *os << c.name; }

// The clip starts as the whole 16x16 device. An unknown symbol or null raises its error, yet the
// clip has already shrunk to the rectangle by then, so a script that catches the error goes on
// with the smaller clip. The reverse difference is the rectangle less the old clip; as the
// rectangle lies inside that clip, nothing is left and the bounds are empty.
const clip_case kClips[] = {
    {"unknown_symbol_still_intersects", u"#nonsense", "Unknown operation!", {0, 0, 10, 10}},
    {"null_still_intersects", u"null", "Unknown operation!", {0, 0, 10, 10}},
    {"integer_is_ignored", u"5", "true", {0, 0, 10, 10}},
    {"union", u"#union", "true", {0, 0, 16, 16}},
    {"replace", u"#replace", "true", {0, 0, 10, 10}},
    {"reverse_difference", u"#reverseDifference", "true", {}},
};

class CanvasClip : public testing::TestWithParam<clip_case> {};

TEST_P(CanvasClip, AppliesTheOperation) {
  canvas_vm v;
  std::u16string code = u"canvas.clipRect(0, 0, 10, 10, ";
  code += GetParam().op;
  code += u") == canvas";
  EXPECT_EQ(v.attempt(code), GetParam().answer);
  EXPECT_EQ(v.canvas->getTotalClip().getBounds(), GetParam().bounds);
}

INSTANTIATE_TEST_SUITE_P(Ops, CanvasClip, testing::ValuesIn(kClips),
                         [](const testing::TestParamInfo<clip_case>& i) { return std::string(i.param.name); });

TEST(CanvasBinding, SaveWithMatrixOnlyLeavesTheClipChanged) {
  canvas_vm v;
  EXPECT_EQ(v.attempt(u"canvas.save(#matrix).translate(3, 4).clipRect(0, 0, 2, 2).restore() == canvas"), "true");
  EXPECT_TRUE(v.canvas->getTotalMatrix().isIdentity());
  // The clip was set under the translation by (3, 4), so the rectangle from 0 to 2 is held in
  // device coordinates as 3 to 5 across and 4 to 6 down. Restoring the matrix does not move it
  // back.
  EXPECT_EQ(v.canvas->getTotalClip().getBounds(), SkIRect::MakeLTRB(3, 4, 5, 6));
  EXPECT_EQ(v.attempt(u"canvas.save().rotate(90).scale(2, 2).skew(1, 0).save(#ARGB_ClipLayer) == canvas"), "true");
  // The first script left the count at 1. The plain save makes it 2 and the layer save adds just
  // one more level.
  EXPECT_EQ(v.canvas->getSaveCount(), 3);
}

// A matrix given to concat applies before the canvas's own: the scale acts
// on what is drawn, the translation before it stays whole.
TEST(CanvasBinding, ConcatAppliesTheMatrixBeforeTheCurrentOne) {
  canvas_vm v;
  ASSERT_EQ(v.g.run(u"var m = new Matrix(); m.setScale(2, 3);"), "");
  EXPECT_EQ(v.attempt(u"canvas.translate(1, 2).concat(m) == canvas"), "true");
  SkMatrix expected = SkMatrix::MakeTrans(1, 2);
  expected.preScale(2, 3);
  EXPECT_EQ(v.canvas->getTotalMatrix(), expected);
  EXPECT_EQ(v.attempt(u"canvas.drawRect(0, 0, 2, 2, paint) == canvas"), "true");
  // The rectangle is scaled to 4 by 6 and then moved by (1, 2), so it covers x from 1 to 5 and y
  // from 2 to 8. Pixel (4, 7) is its last corner and (5, 8) the first beyond it. In the other
  // order it would cover 2 to 6 and 6 to 12, and (5, 8) would be red.
  EXPECT_EQ(pixel(v.device, 4, 7), kRed);
  EXPECT_EQ(pixel(v.device, 5, 8), kWhite);
}

TEST(CanvasBinding, RefusedAfterItsEventAndWhenMadeByAScript) {
  canvas_vm v;
  {
    // The event is given only the native canvas, yet its end also cuts off the script object made
    // for that canvas earlier. The native canvas itself is still alive at the next call, so the
    // refusal comes from the event being over.
    canvas_event event(v.canvas.get());
    EXPECT_EQ(v.attempt(u"canvas.drawRect(0, 0, 4, 4, paint) == canvas"), "true");
  }
  EXPECT_EQ(v.attempt(u"canvas.drawRect(0, 8, 4, 12, paint)"), "Object already destroyed");
  EXPECT_EQ(pixel(v.device, 1, 9), kWhite);
  // With the native canvas now freed, a call on the script object must still answer with the
  // message and not reach for the old pointer. The last call goes through the Canvas class itself
  // instead of the global object and gets the same answer.
  v.canvas.reset();
  EXPECT_EQ(v.attempt(u"canvas.restore()"), "Object already destroyed");
  EXPECT_EQ(v.attempt(u"Canvas.restore()"), "Object already destroyed");
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Each symbol of the binding's vocabularies reaches the canvas as its own
// value: the first and the last of each list, and those whose value is not
// their position.
struct clip_side_case {
  const char* name;
  const char16_t* op;
  SkPMColor inside, outside;  // at (5, 5) within the rectangle, (12, 12) beyond it
};

void PrintTo(const clip_side_case& c, std::ostream* os) { *os << c.name; }

const clip_side_case kClipSides[] = {
    {"intersect", u"#intersect", kRed, kWhite},   {"difference", u"#difference", kWhite, kRed},
    {"replace", u"#replace", kRed, kWhite},       {"reverse_difference", u"#reverseDifference", kWhite, kWhite},
    {"union", u"#union", kRed, kRed},             {"xor", u"#xor", kWhite, kRed},
};

class CanvasClipSide : public testing::TestWithParam<clip_side_case> {};

TEST_P(CanvasClipSide, FillsTheSideTheOperationKeeps) {
  canvas_vm v;
  // The clear paints opaque red wherever the clip still allows it, so the two sampled pixels show
  // which side survived. For the difference, the rectangle is taken out of the device: (5, 5)
  // stays white and (12, 12) turns red.
  EXPECT_EQ(v.attempt(u"canvas.clipRect(0, 0, 10, 10, " + std::u16string(GetParam().op) + u").clear(0xFFFF0000) == canvas"),
            "true");
  EXPECT_EQ(pixel(v.device, 5, 5), GetParam().inside);
  EXPECT_EQ(pixel(v.device, 12, 12), GetParam().outside);
}

INSTANTIATE_TEST_SUITE_P(Ops, CanvasClipSide, testing::ValuesIn(kClipSides),
                         [](const testing::TestParamInfo<clip_side_case>& i) { return std::string(i.param.name); });

struct save_case {
  const char* name;
  // The text is pasted between the parentheses of save, so an empty one makes the call save() and
  // tests the default, which restores both matrix and clip.
  const char16_t* flags;
  bool matrix_restored, clip_restored;
};

void PrintTo(const save_case& c, std::ostream* os) { *os << c.name; }

// The two flags that name only a layer property bring back neither matrix nor clip. They still
// push a level that restore pops, as the save count checked at the end shows.
const save_case kSaves[] = {
    {"matrix_clip", u"#matrixClip", true, true},     {"matrix", u"#matrix", true, false},
    {"clip", u"#clip", false, true},                 {"alpha_layer", u"#hasAlphaLayer", false, false},
    {"clip_to_layer", u"#clipToLayer", false, false}, {"no_clip_layer", u"#ARGB_NoClipLayer", true, true},
    {"clip_layer", u"#ARGB_ClipLayer", true, true},  {"left_out", u"", true, true},
};

class CanvasSave : public testing::TestWithParam<save_case> {};

TEST_P(CanvasSave, RestoreBringsBackWhatTheFlagsName) {
  canvas_vm v;
  EXPECT_EQ(v.attempt(u"canvas.save(" + std::u16string(GetParam().flags) +
                      u").translate(3, 4).clipRect(0, 0, 2, 2).restore() == canvas"),
            "true");
  EXPECT_EQ(v.canvas->getTotalMatrix().isIdentity(), GetParam().matrix_restored);
  EXPECT_EQ(v.canvas->getTotalClip().getBounds(),
            GetParam().clip_restored ? SkIRect::MakeLTRB(0, 0, 16, 16) : SkIRect::MakeLTRB(3, 4, 5, 6));
  EXPECT_EQ(v.canvas->getSaveCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, CanvasSave, testing::ValuesIn(kSaves),
                         [](const testing::TestParamInfo<save_case>& i) { return std::string(i.param.name); });

TEST(CanvasBinding, RestoreWithoutASaveKeepsTheState) {
  canvas_vm v;
  // The first restore already has no save to match. Both are accepted without an error, and the
  // translation stays because there is no earlier state to go back to.
  EXPECT_EQ(v.attempt(u"canvas.translate(1, 2).restore().restore() == canvas"), "true");
  EXPECT_EQ(v.canvas->getTotalMatrix().get(SkMatrix::kMTransX), 1);
  EXPECT_EQ(v.canvas->getSaveCount(), 1);
}

// Three points (2, 8), (13, 8), (13, 2): the points alone, the first pair as
// one line, or the open polygon through all three.
TEST(CanvasBinding, PointModesDrawDotsPairsOrTheWholeLine) {
  const struct {
    const char16_t* mode;
    SkPMColor first_segment, second_segment;
  } cases[] = {{u"#points", kWhite, kWhite}, {u"#lines", kRed, kWhite}, {u"#polygon", kRed, kRed}};
  for (const auto& c : cases) {
    canvas_vm v;
    // A stroke of width 2 around y = 8 covers rows 7 and 8, and around x = 13 it covers columns 12
    // and 13, so the sampled pixels lie fully inside the lines. The samples (8, 8) and (13, 5) are
    // far enough from the three points that dots alone leave them white. With #lines the third
    // point has no partner and starts no line.
    v.g.run(u"paint.strokeWidth = 2;");
    std::u16string code = u"canvas.drawPoints(";
    code += c.mode;
    code += u", [{x: 2, y: 8}, {x: 13, y: 8}, {x: 13, y: 2}], paint) == canvas";
    EXPECT_EQ(v.attempt(code), "true");
    // Copying the characters one by one into a narrow string works because the mode names are
    // plain ASCII; it serves only the failure message.
    std::string mode(c.mode, c.mode + std::char_traits<char16_t>::length(c.mode));
    EXPECT_EQ(pixel(v.device, 8, 8), c.first_segment) << mode;
    EXPECT_EQ(pixel(v.device, 13, 5), c.second_segment) << mode;
  }
}

struct ink {
  int first, last;
};

// The first and the last row with ink, -1 for none.
ink ink_rows(const SkBitmap& b) {
  int first = -1, last = -1;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (pixel(b, x, y) != kWhite) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

TEST(CanvasBinding, TextBoxAlignsStartCenterAndEnd) {
  use_test_fonts();
  ink rows[3];
  const char16_t* aligns[] = {u"#start", u"#center", u"#end"};
  for (int i = 0; i < 3; ++i) {
    canvas_vm v;
    v.g.run(u"paint.textSize = 6;");
    EXPECT_EQ(v.attempt(u"canvas.drawTextBox(\"H\", 2, 0, 14, 16, paint, " + std::u16string(aligns[i]) +
                        u") == canvas"),
              "true");
    rows[i] = ink_rows(v.device);
    // This has to stop the test: a box without ink gives -1, and that would pass the "above row 8"
    // check below although nothing was drawn.
    ASSERT_GE(rows[i].first, 0) << i;
  }
  // Row 8 is the middle of the 16-row box. The small text must fit wholly above it for #start and
  // wholly below it for #end, with #center beginning somewhere between the two.
  EXPECT_LT(rows[0].last, 8);
  EXPECT_LT(rows[0].first, rows[1].first);
  EXPECT_LT(rows[1].first, rows[2].first);
  EXPECT_GE(rows[2].first, 8);
  // The box's top is its second number: a box starting lower starts its text lower.
  canvas_vm lower;
  lower.g.run(u"paint.textSize = 6;");
  EXPECT_EQ(lower.attempt(u"canvas.drawTextBox(\"H\", 2, 6, 14, 16, paint) == canvas"), "true");
  // Only the top differs from the #start case, 6 instead of 0.
  EXPECT_GT(ink_rows(lower.device).first, rows[0].first);
  // Its bottom is the fourth: a box ending higher ends its text there.
  canvas_vm higher;
  higher.g.run(u"paint.textSize = 6;");
  EXPECT_EQ(higher.attempt(u"canvas.drawTextBox(\"H\", 2, 0, 14, 10, paint, #end) == canvas"), "true");
  EXPECT_LT(ink_rows(higher.device).last, 10);
}

// drawText starts the text at x and stands it on the baseline y: a capital
// H's last row of ink is the row above the baseline.
TEST(CanvasBinding, TextStandsOnItsBaselineFromItsStart) {
  use_test_fonts();
  canvas_vm v;
  v.g.run(u"paint.textSize = 8;");
  EXPECT_EQ(v.attempt(u"canvas.drawText(\"H\", 4, 12, paint) == canvas"), "true");
  EXPECT_EQ(ink_rows(v.device).last, 11);
  int left = -1;
  // The outer loop ends after the first column that holds ink, so left is the leftmost one.
  // Columns 4 and 5 are both accepted, as a glyph may keep a little space before its first stem.
  for (int x = 0; x < 16 && left < 0; ++x)
    for (int y = 0; y < 16; ++y)
      if (pixel(v.device, x, y) != kWhite) left = x;
  EXPECT_GE(left, 4);
  EXPECT_LE(left, 5);
}

// Each shape lands where its numbers put it, none where the numbers swapped
// or repeated would.
TEST(CanvasBinding, ShapesLandWhereTheirNumbersSay) {
  const struct {
    const char16_t* code;
    int inkX, inkY, blankX, blankY;
  } cases[] = {
      {u"canvas.drawCircle(12, 4, 2, paint)", 12, 4, 4, 4},
  };
  for (const auto& k : cases) {
    canvas_vm v;
    EXPECT_EQ(v.attempt(std::u16string(k.code) + u" == canvas"), "true");
    EXPECT_EQ(pixel(v.device, k.inkX, k.inkY), kRed) << k.inkX << "," << k.inkY;
    EXPECT_EQ(pixel(v.device, k.blankX, k.blankY), kWhite) << k.blankX << "," << k.blankY;
  }
}

// ColorFilter.lighting multiplies by its first colour, then adds its second.
TEST(CanvasBinding, LightingFilterMultipliesThenAdds) {
  canvas_vm v;
  // White paint makes each channel 255, so multiplying by 0x80 gives 0x80, and adding 0x40 to blue
  // gives 0xC0. Adding first would saturate blue at 255 and leave 0x80 after the multiplication,
  // so the expected value also settles the order.
  v.g.run(u"paint.color = 0xFFFFFFFF; paint.colorFilter = ColorFilter.lighting(0xFF808080, 0xFF000040);");
  EXPECT_EQ(v.attempt(u"canvas.drawRect(0, 0, 4, 4, paint) == canvas"), "true");
  EXPECT_EQ(pixel(v.device, 1, 1), 0xFF8080C0u);
}

// A 2x2 bitmap of four colours drawn from source rectangles at its edges.
TEST(CanvasBinding, BitmapRectTakesTheSourceCornersItNames) {
  const SkPMColor colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000};
  // The four numbers are left, top, right and bottom, with the last two exclusive: "1, 0, 2, 1"
  // names the single top-right pixel, which is green. A reading as width and height would take in
  // more than that pixel.
  const struct {
    const char16_t* source;
    SkPMColor at_origin;
  } cases[] = {{u"0, 0, 1, 1", colors[0]}, {u"1, 0, 2, 1", colors[1]}, {u"0, 1, 1, 2", colors[2]},
               {u"1, 1, 2, 2", colors[3]}, {u"0, 0, 2, 2", colors[0]}};
  for (const auto& c : cases) {
    canvas_vm v;
    SkBitmap four = blank_bitmap(2, 2);
    // Index i goes to column i % 2 and row i / 2, so the colours run red, green on the top row and
    // blue, black below. None of them is white, which the check at (7, 7) relies on.
    for (int i = 0; i < 4; ++i) *four.getAddr32(i % 2, i / 2) = colors[i];
    v.set_global("four", v.g.group->newBitmap(new SkBitmap(four)));
    EXPECT_EQ(v.attempt(u"canvas.drawBitmapRect(four, " + std::u16string(c.source) + u", 0, 0, 8, 8) == canvas"), "true");
    std::string source(c.source, c.source + std::char_traits<char16_t>::length(c.source));
    EXPECT_EQ(pixel(v.device, 0, 0), c.at_origin) << source;
    EXPECT_EQ(pixel(v.device, 8, 8), kWhite) << source;
    EXPECT_NE(pixel(v.device, 7, 7), kWhite) << source;
  }
}

// The bitmap methods put the 2x2 blue bitmap where their numbers say and
// draw with the paint given: one of alpha 0 leaves the canvas white.
TEST(CanvasBinding, BitmapsLandWhereTheirNumbersSay) {
  constexpr SkPMColor kBlue = 0xFF0000FF;
  // The white points sit just outside the edges of the blue area, so a shift by one pixel fails.
  // The nine-patch call takes left, top, right and bottom and stretches the bitmap over x from 2
  // to 10 and y from 3 to 12: (9, 11) is its last pixel and (10, 11) is already outside.
  const struct {
    const char16_t* code;
    std::vector<std::pair<int, int>> blue, white;
  } cases[] = {
      {u"canvas.drawBitmap(bitmap, 5, 9)", {{5, 9}, {6, 10}}, {{4, 9}, {5, 8}, {7, 9}, {5, 11}}},
      {u"canvas.drawBitmap(bitmap, 5, 9, clear)", {}, {{5, 9}, {6, 10}}},
      {u"canvas.drawBitmapMatrix(bitmap, shift)", {{3, 4}, {4, 5}}, {{2, 4}, {3, 3}, {5, 4}, {3, 6}}},
      {u"canvas.drawBitmapMatrix(bitmap, shift, clear)", {}, {{3, 4}, {4, 5}}},
      {u"canvas.drawBitmapNine(bitmap, 2, 3, 10, 12)", {{2, 3}, {9, 11}, {6, 7}}, {{1, 3}, {2, 2}, {10, 11}, {9, 12}}},
      {u"canvas.drawBitmapNine(bitmap, 2, 3, 10, 12, clear)", {}, {{2, 3}, {9, 11}}},
  };
  for (const auto& k : cases) {
    canvas_vm v;
    // The cases refer to clear and shift by name, so both must exist before any of them runs. The
    // empty answer shows that the setup reported no error.
    ASSERT_EQ(v.g.run(u"var clear = new Paint(); clear.alpha = 0;"
                      u"var shift = new Matrix(); shift.setTranslate(3, 4);"),
              "");
    std::string code(k.code, k.code + std::char_traits<char16_t>::length(k.code));
    EXPECT_EQ(v.attempt(std::u16string(k.code) + u" == canvas"), "true") << code;
    for (auto [x, y] : k.blue) EXPECT_EQ(pixel(v.device, x, y), kBlue) << code << " at " << x << "," << y;
    for (auto [x, y] : k.white) EXPECT_EQ(pixel(v.device, x, y), kWhite) << code << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace qvtest
