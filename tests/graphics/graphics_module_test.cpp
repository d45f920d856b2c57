// The graphics group as natives and scripts see it: the classes in their
// slots, the instance tests and the wrapping of native objects, finalizers
// with their counters and log lines, and the shared refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nolvek.h"
#include "graphics/instance_counter.h"
#include "graphics/sk_bitmap.h"
#include "graphics/sk_matrix.h"
#include "host/base/flags.h"
#include "host/base/host.h"
#include "tests/case_name.h"
#include "tests/graphics/graphics_vm.h"

namespace qvtest {
namespace {

nolvek_value global_value(graphics_vm& g, const char* name) { return g.get(name).bits; }
void set_global(graphics_vm& g, const char* name, nlv::value v) {
  nolvek::put_prop(g.vm, g.vm->global_object().bits, nolvek::make_symbol(name), v.bits);
}

TEST(GraphicsModuleTest, BuiltClassesFillTheirSlotsAndNameTheGlobals) {
  graphics_vm g;
  EXPECT_EQ(g.run(u"= typeof Path + \" \" + typeof Bitmap + \" \" + typeof Matrix;"), "Type Type Type");
  EXPECT_EQ(g.group->classAt(GraphicsModule::path_slot).bits, global_value(g, "Path"));
  EXPECT_EQ(g.group->classAt(GraphicsModule::bitmap_slot).bits, global_value(g, "Bitmap"));
  EXPECT_EQ(g.group->classAt(GraphicsModule::matrix_slot).bits, global_value(g, "Matrix"));
  EXPECT_EQ(GraphicsModule::of(g.vm), g.group.get());
}

TEST(GraphicsModuleTest, InstanceTestsAcceptTheClassAndDerivedClassesOnly) {
  graphics_vm g;
  ASSERT_EQ(g.run(u"var m = new Matrix(); var p = new Path(); var o = {};"), "");
  const GraphicsModule& group = *g.group;
  EXPECT_TRUE(group.isMatrix(global_value(g, "m")));
  EXPECT_FALSE(group.isMatrix(global_value(g, "p")));
  EXPECT_TRUE(group.isPath(global_value(g, "p")));
  for (nolvek_value other : {nolvek::make_null(), nolvek::make_undefined(), nolvek::make_int(3),
                             global_value(g, "Matrix"), global_value(g, "o")})
    EXPECT_FALSE(group.isMatrix(other));
  // Classes not registered in this build answer false for everything.
  EXPECT_FALSE(group.isCanvas(global_value(g, "m")));
}

TEST(GraphicsModuleTest, NewMatrixAndNewBitmapWrapTheNativeObject) {
  graphics_vm g;
  auto* m = new SkMatrix(SkMatrix::MakeTrans(3, 4));
  nlv::pinned made(g.vm, nlv::value{g.group->newMatrix(m)});
  EXPECT_EQ(nolvek::native_data(made.get().bits), m);
  set_global(g, "made", made.get());
  EXPECT_EQ(g.run(u"= (made instanceof Matrix) + \" \" + made.translateY;"), "true 4.000000");

  auto* b = new SkBitmap();
  ASSERT_TRUE(b->setConfig(SkBitmap::kARGB_8888_Config, 3, 2));
  nlv::pinned bitmap(g.vm, nlv::value{g.group->newBitmap(b)});
  set_global(g, "bm", bitmap.get());
  EXPECT_EQ(g.run(u"= bm.width + \"x\" + bm.height + \" \" + bm.config;"), "3x2 6");
}

// The pivot forms take each of their four numbers in its place: scaling by
// (2, 3) about (5, 7) moves the origin to (5 - 10, 7 - 21), skewing by
// (0.5, 0.25) about (4, 8) to (-0.5 * 8, -0.25 * 4).
TEST(GraphicsModuleTest, MatrixPivotFormsTakeEachNumberInItsPlace) {
  graphics_vm g;
  ASSERT_EQ(g.run(u"var m = new Matrix(); m.setScale(2, 3, 5, 7);"), "");
  EXPECT_EQ(g.run(u"= m.translateX + \" \" + m.translateY;"), "-5.000000 -14.000000");
  ASSERT_EQ(g.run(u"m.setSkew(0.5, 0.25, 4, 8);"), "");
  EXPECT_EQ(g.run(u"= m.translateX + \" \" + m.translateY;"), "-4.000000 -1.000000");
}

TEST(GraphicsModuleTest, FinalizersFreeAndCountDownWithLogLinesOnlyWhenVerbose) {
  log_host host;
  set_counter_log(logCounterLine, true);  // as installing the module does
  int before = path_instances.count();
  auto line = [](int count) { return "Log-M:\tPath.instances\t" + std::to_string(count) + "\n"; };
  {
    graphics_vm g;
    verbose = 1;
    g.run(u"var p = new Path(); var q = Path.fromSVG(\"M1 1L2 2\");");
    EXPECT_EQ(path_instances.count(), before + 2);
    g.run(u"p = null; q = null;");
    g.vm->collect_garbage();
    verbose = 0;
    EXPECT_EQ(path_instances.count(), before);
    g.run(u"var quiet = new Path();");
  }
  std::vector<std::string> expected = {line(before + 1), line(before + 2), line(before + 1), line(before)};
  EXPECT_EQ(host.lines, expected);
}

TEST(GraphicsModuleTest, FactoriesCalledOnWhatMakesNoGraphicsObjectCreateNothing) {
  graphics_vm g;
  int before = path_instances.count();
  EXPECT_EQ(g.run(u"class Plain {}\n"
                  u"try { Path.fromSVG.call(Plain, \"M1 1\"); } catch (e) { = e.message; }"),
            "Graphics class required");
  EXPECT_EQ(path_instances.count(), before);
}

// Static factories reached on another graphics class, or on a value that is
// no class: refused before anything is made, so no object of one class ever
// holds the native object of another.
struct factory_case {
  const char* label;
  const char16_t* code;
};

class ForeignFactoryTest : public ::testing::TestWithParam<factory_case> {};

TEST_P(ForeignFactoryTest, RaisesGraphicsClassRequiredAndMakesNothing) {
  graphics_vm g;
  int paths = path_instances.count();
  std::u16string code = u"try { ";
  code += GetParam().code;
  code += u"; = \"no error\"; } catch (e) { = e.message; }";
  EXPECT_EQ(g.run(code), "Graphics class required");
  g.vm->collect_garbage();
  EXPECT_EQ(path_instances.count(), paths);
}

const factory_case factory_cases[] = {
    {"gray filter on path", u"ColorFilter.grayscale.call(Path)"},
    {"lighting filter on matrix", u"ColorFilter.lighting.call(Matrix, 1, 2)"},
    {"blur on path", u"MaskFilter.blur.call(Path, 3)"},
    {"typeface on matrix", u"Typeface.fromName.call(Matrix, \"sans\")"},
    {"sweep on path", u"Shader.sweep.call(Path, 1, 2, [0xFF000000, 0xFFFFFFFF], null)"},
    {"path from text on matrix", u"Path.fromSVG.call(Matrix, \"M1 1L2 2\")"},
    {"typeface on a matrix object", u"Typeface.fromName.call(new Matrix(), \"sans\")"},
};

INSTANTIATE_TEST_SUITE_P(Classes, ForeignFactoryTest, ::testing::ValuesIn(factory_cases),
                         [](const ::testing::TestParamInfo<factory_case>& info) {
                           return case_name(info.param.label, info.index);
                         });

// Members reached with a `this` that is no object of their class with a
// native object behind it: the class value itself (whose native word is
// the engine's record, never a matrix or a path), or an object of another
// graphics class.
struct refusal_case {
  const char* label;
  const char16_t* code;
};

class RefusedReceiverTest : public ::testing::TestWithParam<refusal_case> {};

TEST_P(RefusedReceiverTest, RaisesObjectAlreadyDestroyedAndTouchesNothing) {
  graphics_vm g;
  int paths = path_instances.count();
  std::u16string code = u"var m = new Matrix(); var p = new Path();\ntry { ";
  code += GetParam().code;
  code += u"; = \"no error\"; } catch (e) { = e.message; }";
  EXPECT_EQ(g.run(code), "Object already destroyed");
  EXPECT_EQ(g.run(u"= m.scaleX + \" \" + typeof Matrix;"), "1.000000 Type");
  EXPECT_EQ(path_instances.count(), paths + 1);
}

const refusal_case refusal_cases[] = {
    {"matrix constructor on the class", u"Matrix.this()"},
    {"path constructor on the class", u"Path.this()"},
    {"matrix method on the class", u"Matrix.setScale(2, 2)"},
    {"path property on the class", u"Path.fillType"},
    {"bitmap method on the class", u"Bitmap.reset()"},
    {"matrix method on a path", u"var f = m.setScale; f.call(p, 2, 2)"},
    {"path constructor on a matrix", u"var f = p.this; f.call(m)"},
    {"matrix constructor on a path", u"Matrix.this.call(p)"},
    {"path method on a matrix", u"Path.transform.call(m, m)"},
    {"view3d method on a path", u"View3D.rotateX.call(p, 1)"},
    {"shader method on a matrix", u"Shader.resetLocalMatrix.call(m)"},
    {"typeface property on the class", u"Typeface.bold"},
};

INSTANTIATE_TEST_SUITE_P(Receivers, RefusedReceiverTest, ::testing::ValuesIn(refusal_cases),
                         [](const ::testing::TestParamInfo<refusal_case>& info) {
                           return case_name(info.param.label, info.index);
                         });

}  // namespace
}  // namespace qvtest
