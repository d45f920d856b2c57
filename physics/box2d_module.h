#pragma once
// The "box2d" group: the physics classes registered in slot order
// (host/module_groups.h) into the namespace the host gives. Linking the
// physics library puts the filler among the host's module fillers, so an
// application whose manifest uses "box2d" gets the classes; a VM made
// without an application (the development runner, tests) gets its group
// from makeBox2dModule.
//
// The joint classes and the world's joint and debug-drawing members belong
// to the joint side of the module: it names its class descriptions in
// box2dJointClasses and its natives in worldExtensions before the first
// group is filled (static initialisation of a file the library's users are
// made to take). Until then their slots stay empty and the world's members
// answer "Not available".
#include <memory>

#include "engine/nolvek_api.h"
#include "host/module_groups.h"

class b2Body;

extern const nolvek_class_def b2world_class;
extern const nolvek_class_def b2body_class;
extern const nolvek_class_def b2contact_class;
extern const nolvek_class_def b2circle_shape_class;
extern const nolvek_class_def b2polygon_shape_class;

// The joint classes, slot order from first_joint_slot; null: not built.
inline constexpr size_t box2d_joint_class_count = Box2dModule::slot_count - Box2dModule::first_joint_slot;
extern const nolvek_class_def* box2dJointClasses[box2d_joint_class_count];

// The world's members that the joint side implements.
enum class world_extension : size_t {
  doDebugDraw,
  createRevoluteJoint,
  createDistanceJoint,
  createFrictionJoint,
  createGearJoint,
  createPrismaticJoint,
  createLineJoint,
  createMouseJoint,
  createPulleyJoint,
  createWeldJoint,
  destroyJoint,
  count,
};
extern nolvek_method_fn worldExtensions[size_t(world_extension::count)];

void fillBox2dModule(Box2dModule& group, nlv::value ns);
// A filled group for a VM that has no application; release it before the VM.
std::unique_ptr<Box2dModule> makeBox2dModule(nlv::VM& vm);

// The body's script object (the one createBody returned), or null.
nolvek_value bodyObject(const b2Body* body);
