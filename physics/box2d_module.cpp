/*
 * Builds the group of physics classes from one slot-indexed table, registers that builder for
 * applications together with the joint side, and finds the script object behind a body.
 */
#include "physics/box2d_module.h"

#include "engine/nolvek.h"
#include "physics/joint_binding.h"
#include "physics/physics_world.h"

nolvek_method_fn worldExtensions[size_t(world_extension::count)] = {};

namespace {

#define QV_BOX2D_FILL(slot, def) &def,
// The slot enum expands the same class list, so an entry's index here equals its slot.
constinit const nolvek_class_def* const box2d_classes[Box2dModule::slot_count] = {QV_BOX2D_CLASSES(QV_BOX2D_FILL)};
#undef QV_BOX2D_FILL

std::unique_ptr<ModuleGroup> make_group(nlv::VM& vm, nlv::value) { return makeBox2dModule(vm); }

}  // namespace

std::unique_ptr<Box2dModule> makeBox2dModule(nlv::VM& vm) {
  auto group = std::make_unique<Box2dModule>(&vm);
  for (size_t slot = 0; slot < Box2dModule::slot_count; ++slot) group->define(slot, *box2d_classes[slot], 0);
  return group;
}

void installBox2dModule() {
  installGroup<Box2dModule>(u"box2d", make_group);
  installJointSide();
}

nolvek_value bodyObject(const b2Body* body) {
  BodyEx* link = BodyEx::fromBody(body);
  // A missing link and a link whose object is unset both give null.
  return link && link->object.is_set() ? link->object.get() : nolvek::make_null();
}
