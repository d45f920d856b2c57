// A pile of 1,000 dynamic boxes settling on a ground, stepped 600 times at
// 1/60 s: once from a script through the b2World and b2Body classes, once
// by Box2D called directly from C++ (the floor: the binding's cost is the
// difference). Both build the same world in the same order, so they end on
// the same positions, which the program checks.
//   qv_physics_bench
// Each side runs twice and keeps its better time.
#include <cstdio>
#include <string>

#include <box2d/box2d.h>

#include "bench/best_time.h"
#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/stream_string.h"
#include "engine/vm.h"
#include "graphics/graphics_module.h"
#include "physics/box2d_module.h"
#include "runtime/runtime_library.h"

namespace {

constexpr int kColumns = 40, kRows = 25, kSteps = 600;

// The world of both sides: a static ground 120 wide at y 50 (gravity
// points down the screen, y grows downwards), boxes 0.5 wide in a grid.
const char16_t* kScript = uR"(
var w = new b2World(0, 9.8, true);
w.createBody(b2PolygonShape.fromRect(60, 1), #static, 0, 0.3, 0.2, 0, 50);
var box = b2PolygonShape.fromRect(0.25, 0.25);
var boxes = [];
for (var r = 0; r < 25; r++)
  for (var c = 0; c < 40; c++)
    boxes.push(w.createBody(box, #dynamic, 1, 0.3, 0.2, c * 0.6 - 12, 48 - r * 0.6));
for (var s = 0; s < 600; s++) w.step(1.0 / 60);
var sum = 0.0;
for (var i = 0; i < boxes.length; i++) { var (x, y) = boxes[i].getPosition(); sum += y; }
)";

double script_side() {
  nlv::install_runtime_library();
  auto* vm = new nlv::VM(nlv::vm_allow_all, 4 << 20, 4 << 20, 32768);
  vm->add_ref();
  double sum = 0;
  {
    installGraphicsModule();
    installBox2dModule();
    auto graphics = makeGraphicsModule(*vm);
    auto box2d = makeBox2dModule(*vm);
    nlv::compiler* compiler = nlv::create_compiler(vm, 1 << 20, 16384);
    vm->compiler_ptr = compiler;
    nlv::string_stream source(kScript, tool::wstring(kScript).length());
    try {
      compiler->attach_input(&source);
      nlv::value module = nlv::compile_module(vm->global_scope(), false, 0);
      vm->call_with_argv(nlv::null_value, module, 0, nullptr);
      nlv::value out = nlv::undefined_value;
      nlv::get_property(*vm, vm->global_object(), vm->symbol("sum"), &out);
      sum = nlv::float_of(out);
    } catch (const nlv::error_event&) {
      std::fprintf(stderr, "the script failed\n");
    }
    vm->compiler_ptr = nullptr;
    nlv::free_compiler(compiler);
    box2d.reset();
  }
  vm->release();
  return sum;
}

double library_side() {
  b2World world(b2Vec2(0, 9.8f));
  world.SetAllowSleeping(true);
  auto make = [&](b2BodyType type, const b2Shape& shape, float density, float x, float y) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* body = world.CreateBody(&def);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = density;
    fixture.friction = 0.3f;
    fixture.restitution = 0.2f;
    body->CreateFixture(&fixture);
    return body;
  };
  b2PolygonShape ground;
  ground.SetAsBox(60, 1);
  make(b2_staticBody, ground, 0, 0, 50);
  b2PolygonShape box;
  box.SetAsBox(0.25f, 0.25f);
  b2Body* boxes[kColumns * kRows];
  int n = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      boxes[n++] = make(b2_dynamicBody, box, 1, float(c * 0.6 - 12), float(48 - r * 0.6));
  for (int s = 0; s < kSteps; ++s) world.Step(float(1.0 / 60), 3, 8);
  double sum = 0;
  for (b2Body* b : boxes) sum += double(b->GetPosition().y);
  return sum;
}

}  // namespace

int main() {
  double script_sum = 0, library_sum = 0;
  double script = qv_bench::best_seconds([&] { script_sum = script_side(); });
  double library = qv_bench::best_seconds([&] { library_sum = library_side(); });
  std::printf("1000 boxes, 600 steps: script %.3f s, Box2D directly %.3f s, ratio %.2f\n", script, library,
              script / library);
  std::printf("positions %s (sum of y: %.6f and %.6f)\n", script_sum == library_sum ? "identical" : "DIFFER",
              script_sum, library_sum);
  return script_sum == library_sum ? 0 : 1;
}
