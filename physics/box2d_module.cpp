#include "physics/box2d_module.h"

#include "engine/nolvek.h"
#include "physics/physics_world.h"

const nolvek_class_def* box2dJointClasses[box2d_joint_class_count] = {};
nolvek_method_fn worldExtensions[size_t(world_extension::count)] = {};

namespace {

// The classes this side builds, by slot; joint slots come from the table.
constinit const nolvek_class_def* const core_classes[Box2dModule::first_joint_slot] = {
    &b2world_class,         // b2World
    &b2body_class,          // b2Body
    &b2contact_class,       // b2Contact
    &b2circle_shape_class,  // b2CircleShape
    &b2polygon_shape_class, // b2PolygonShape
};

const nolvek_class_def* class_for(size_t slot) {
  if (slot < Box2dModule::first_joint_slot) return core_classes[slot];
  return box2dJointClasses[slot - Box2dModule::first_joint_slot];
}

}  // namespace

void fillBox2dModule(Box2dModule& group, nlv::value ns) {
  for (size_t slot = 0; slot < Box2dModule::slot_count; ++slot) {
    const nolvek_class_def* def = class_for(slot);
    if (!def) continue;
    nolvek_value cls = nolvek::register_class(group.vm(), def, ns.bits);
    group.setClass(slot, nlv::value{cls});
  }
}

std::unique_ptr<Box2dModule> makeBox2dModule(nlv::VM& vm) {
  auto group = std::make_unique<Box2dModule>(&vm);
  fillBox2dModule(*group, nlv::value{});
  return group;
}

nolvek_value bodyObject(const b2Body* body) {
  BodyEx* link = BodyEx::fromBody(body);
  return link && link->object.is_set() ? link->object.get() : nolvek::make_null();
}

// The symbol the physics library asks every program that links it to
// take, which brings this file and its filler along.
extern "C" const bool qv_physics_module_installed = [] {
  moduleFillers().box2d = fillBox2dModule;
  return true;
}();
