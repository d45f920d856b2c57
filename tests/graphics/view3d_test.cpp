// The camera view and its class: the documented set-up (identity at the
// start, the normal facing the camera), save and restore with the bottom
// record kept, the degenerate projection at the camera, and the View3D
// members through scripts, applyToCanvas included.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "canvas_test_util.h"
#include "engine/nolvek.h"
#include "graphics/sk_camera.h"
#include "tests/graphics/graphics_vm.h"

namespace {

// The first half drives Sk3DView directly: turn or move the patch, take its projection with
// getMatrix, and compare elements or mapped points. The second half does the same from scripts,
// where view3d_vm sets up a machine with a global canvas and each case compares printed text.
// Matrix elements are listed row by row, three to a row, with the perspective terms last. This
// helper checks as many elements as it is given, by absolute difference, so a tolerance of 0 asks
// for exact equality.
void expect_matrix(const SkMatrix& m, std::initializer_list<float> expected, float tolerance = 1e-5f) {
  int i = 0;
  for (float e : expected) {
    EXPECT_NEAR(m[i], e, tolerance) << "element " << i;
    ++i;
  }
}

TEST(Sk3DViewTest, NewViewProjectsToTheIdentity) {
  Sk3DView v;
  SkMatrix m;
  v.getMatrix(&m);
  EXPECT_TRUE(m.isIdentity());
  EXPECT_FLOAT_EQ(v.dotWithNormal(0, 0, 1), -1);
}

TEST(Sk3DViewTest, HalfTurnAboutYFlipsTheNormal) {
  Sk3DView v;
  v.rotateY(180);
  EXPECT_FLOAT_EQ(v.dotWithNormal(0, 0, 1), 1);
  SkMatrix m;
  v.getMatrix(&m);
  // A half turn about y negates x and leaves y alone; the perspective terms vanish because the
  // sine of 180 degrees is zero within the tolerance.
  expect_matrix(m, {-1, 0, 0, 0, 1, 0, 0, 0, 1});
}

// The normal (0, 0, -1) turns with the patch and is never moved: each
// case dots it, after the operations, with a vector along one axis.
TEST(Sk3DViewTest, TheNormalTurnsWithThePatchAndIgnoresTranslations) {
  struct normal_case {
    const char* name;
    void (*turn)(Sk3DView&);
    SkScalar x, y, z, dot;
  };
  // The vector (1, 1, 1) sums the normal's components, so a stray translation would show: adding
  // 5, 6 and 7 would give 17 in place of -1.
  const normal_case cases[] = {
      {"a translation leaves it facing the camera", [](Sk3DView& v) { v.translate(5, 6, 7); }, 1, 1, 1, -1},
      {"a quarter turn about y points it to -x", [](Sk3DView& v) { v.rotateY(90); }, 1, 0, 0, -1},
      {"a quarter turn about x points it to +y", [](Sk3DView& v) { v.rotateX(90); }, 0, 1, 0, 1},
      {"about z it stays", [](Sk3DView& v) { v.rotateZ(90); }, 1, 1, 1, -1},
  };
  for (const normal_case& c : cases) {
    Sk3DView v;
    c.turn(v);
    EXPECT_NEAR(v.dotWithNormal(c.x, c.y, c.z), c.dot, 1e-6) << c.name;
  }
}

TEST(Sk3DViewTest, QuarterTurnAboutZIsExact) {
  Sk3DView v;
  v.rotateZ(90);
  SkMatrix m;
  v.getMatrix(&m);
  // Tolerance 0 on purpose: the cosine of a float quarter turn is about -4e-8, and that residue
  // must not reach the matrix.
  expect_matrix(m, {0, -1, 0, 1, 0, 0, 0, 0, 1}, 0);
}

TEST(Sk3DViewTest, RotationAboutYGivesPerspective) {
  Sk3DView v;
  v.rotateY(60);
  SkMatrix m;
  v.getMatrix(&m);
  EXPECT_TRUE(m.hasPerspective());
  // The +x side turns towards the viewer: it grows.
  SkPoint right = m.mapXY(100, 0), left = m.mapXY(-100, 0);
  // The camera stands 576 from the patch. At 60 degrees x = 100 becomes 50, divided by 1 - 100 *
  // 0.0015035 = 0.850, about 58.8; x = -100 becomes -50, divided by 1.150, about -43.5.
  EXPECT_GT(right.fX, -left.fX);
  EXPECT_NEAR(m[SkMatrix::kMPersp0], -std::sin(60 * 3.14159265 / 180) / 576, 1e-6);
}

TEST(Sk3DViewTest, TranslateMovesThePatchAwayAndSmaller) {
  Sk3DView v;
  v.translate(10, 0, 576);
  SkMatrix m;
  v.getMatrix(&m);
  // Moving 576 away doubles the distance to the camera and halves the scale: (100 + 10) / 2 = 55
  // and 50 / 2 = 25.
  SkPoint p = m.mapXY(100, 50);
  EXPECT_FLOAT_EQ(p.fX, 55);
  EXPECT_FLOAT_EQ(p.fY, 25);
}

TEST(Sk3DViewTest, RestoreGivesBackTheSavedTransformAndKeepsTheBottom) {
  Sk3DView v;
  v.rotateX(20);
  SkMatrix before, after;
  v.getMatrix(&before);
  v.save();
  v.rotateZ(30);
  v.restore();
  v.getMatrix(&after);
  // Compared exactly, as restore brings back the saved record and does not turn the patch back by
  // calculation.
  EXPECT_TRUE(before == after);
  // Without a save left, restore changes nothing and the view goes on.
  v.restore();
  v.restore();
  // The count leaves out the bottom record, so it is 0 although the view still holds a transform.
  EXPECT_EQ(v.saveCount(), 0);
  v.getMatrix(&after);
  EXPECT_TRUE(before == after);
  // The bottom record still has the first 20 degrees, so turning back by 20 gives the identity.
  v.rotateX(-20);
  v.getMatrix(&after);
  EXPECT_TRUE(after.isIdentity());
}

TEST(Sk3DViewTest, PatchAtTheCameraStaysFinite) {
  Sk3DView v;
  // This puts the patch at the camera's own distance, 576 - 576 = 0, where the perspective
  // division has no finite result.
  v.translate(0, 0, -576);
  SkMatrix m;
  v.getMatrix(&m);
  EXPECT_TRUE(m.isFinite());
  EXPECT_EQ(m[SkMatrix::kMPersp2], 0);
  Sk3DView huge;
  huge.translate(3e38f, -3e38f, 3e38f);
  // One such move still fits a float, whose largest value is about 3.4e38; the second brings the
  // sum to 6e38, past the range, and the projection must still come out finite.
  huge.translate(3e38f, -3e38f, 3e38f);
  huge.getMatrix(&m);
  EXPECT_TRUE(m.isFinite());
}

// ---- the class ----

struct view3d_vm {
  // Members are initialised in declaration order, so device exists before the canvas that draws on
  // it.
  view3d_vm() : device(blank_bitmap(16, 16)), canvas(std::make_unique<SkCanvas>(device)) {
    nlv::pinned object(g.vm, nlv::value{g.group->newCanvas(canvas.get())});
    nolvek::put_prop(g.vm, g.vm->global_object().bits, nolvek::make_symbol("canvas"), object.get().bits);
    // attempt turns a thrown error into its message, so a case can compare it as text. els prints
    // the six affine elements in matrix order and leaves out perspective.
    g.run(u"function attempt(f) { try { return \"\" + f(); } catch (e) { return e.message; } }"
          u"function els(m) { return [m.scaleX, m.skewX, m.translateX, m.skewY, m.scaleY, m.translateY].join(\" \"); }");
  }
  qvtest::graphics_vm g;
  SkBitmap device;
  std::unique_ptr<SkCanvas> canvas;
};

struct script_case {
  const char* name;
  const char16_t* code;
  const char* output;
};

void PrintTo(const script_case& c, std::ostream* os) { *os << c.name; }

// A statement starting with "=" prints its value, and the printed text is what a case compares;
// floats appear with six decimals. Parameter numbers in the messages count from 0. getMatrix hands
// out a separate matrix, so later turns, or dropping the view, leave it unchanged. Calling a
// member on the class itself fails because no view stands behind it.
const script_case kScripts[] = {
    {"new_is_identity", u"= els(new View3D().getMatrix());", "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000"},
    {"constructor_ignores_arguments", u"= els(new View3D(1, 2, 3).getMatrix());", "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000"},
    {"half_turn_flips_normal",
     u"var v = new View3D(); = v.dotWithNormal(0, 0, 1) + \" \"; v.rotateY(180); = v.dotWithNormal(0, 0, 1);",
     "-1.000000 1.000000"},
    {"quarter_turn_z", u"= els(new View3D().rotateZ(90).getMatrix());", "0.000000 -1.000000 0.000000 1.000000 0.000000 0.000000"},
    {"save_restore",
     u"var v = new View3D(); v.rotateX(10); var a = els(v.getMatrix()); v.save().rotateZ(30).restore(); "
     u"= a == els(v.getMatrix());",
     "true"},
    {"restore_without_save_does_nothing",
     u"var v = new View3D(); v.restore().restore(); v.translate(3, 4, 0); = els(v.getMatrix());", "1.000000 0.000000 3.000000 0.000000 1.000000 4.000000"},
    {"matrix_outlives_changes",
     u"var v = new View3D(); var m = v.getMatrix(); v.rotateZ(90); v = null; = els(m);", "1.000000 0.000000 0.000000 0.000000 1.000000 0.000000"},
    {"chaining_answers_the_view",
     u"var v = new View3D(); = [v.save() === v, v.restore() === v, v.translate(1, 2, 3) === v, v.rotateX(1) === v, "
     u"v.rotateY(1) === v, v.rotateZ(1) === v, v.applyToCanvas(canvas) === v];",
     "true,true,true,true,true,true,true"},
    {"dot_with_normal_is_float", u"= typeof new View3D().dotWithNormal(0, 0, 2);", "float"},
    {"float_argument_missing", u"= attempt(function() { return new View3D().rotateX(); });",
     "parameter 0, expecting float"},
    {"float_argument_string", u"= attempt(function() { return new View3D().translate(1, \"a\", 2); });",
     "parameter 1, expecting float"},
    {"apply_needs_a_canvas", u"= attempt(function() { return new View3D().applyToCanvas(new Matrix()); });",
     "Instance of Canvas required"},
    {"apply_null", u"= attempt(function() { return new View3D().applyToCanvas(null); });",
     "Instance of Canvas required"},
    {"class_itself_refused", u"= attempt(function() { return View3D.rotateX(5); });", "Object already destroyed"},
};

class View3DScriptTest : public testing::TestWithParam<script_case> {};

TEST_P(View3DScriptTest, Answers) {
  // A machine of its own for each case keeps globals such as v and m from leaking into the next.
  view3d_vm v;
  EXPECT_EQ(v.g.run(GetParam().code), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Members, View3DScriptTest, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<script_case>& info) { return std::string(info.param.name); });

// The parameterised cases register under the Members/ prefix, so this plain test can share their
// suite name.
TEST(View3DScriptTest, ApplyToCanvasConcatsTheProjection) {
  view3d_vm v;
  // Nothing is printed with "=", so the output is empty; the effect is read from the canvas. It
  // started with the identity, so its total matrix is the projection alone, half size: (10, 8)
  // lands on (5, 4).
  EXPECT_EQ(v.g.run(u"new View3D().translate(0, 0, 576).applyToCanvas(canvas);"), "");
  SkMatrix m = v.canvas->getTotalMatrix();
  SkPoint p = m.mapXY(10, 8);
  EXPECT_FLOAT_EQ(p.fX, 5);
  EXPECT_FLOAT_EQ(p.fY, 4);
}

}  // namespace
