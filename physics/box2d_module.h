#pragma once
// The "box2d" group: the physics classes, one slot each in the order of
// QV_BOX2D_CLASSES, registered into the global namespace. installBox2dModule
// gives an application whose manifest uses "box2d" the group, and puts the
// joint side's world members (worldExtensions) and world hooks in place; a VM
// made without an application (the development runner, tests) gets its
// group from makeBox2dModule after installing the module.
#include <memory>

#include "engine/nolvek_api.h"
#include "host/module_groups.h"

class b2Body;

// The physics classes: X(slot, class description). The joint classes come
// last, from first_joint_slot on. A class joins the group with one line
// here; its slot is NAME_slot.
#define QV_BOX2D_CLASSES(X)                         \
  X(world, b2world_class)                           \
  X(body, b2body_class)                             \
  X(contact, b2contact_class)                       \
  X(circle_shape, b2circle_shape_class)             \
  X(polygon_shape, b2polygon_shape_class)           \
  X(revolute_joint, b2revolute_joint_class)         \
  X(distance_joint, b2distance_joint_class)         \
  X(friction_joint, b2friction_joint_class)         \
  X(gear_joint, b2gear_joint_class)                 \
  X(prismatic_joint, b2prismatic_joint_class)       \
  X(line_joint, b2line_joint_class)                 \
  X(mouse_joint, b2mouse_joint_class)               \
  X(pulley_joint, b2pulley_joint_class)             \
  X(weld_joint, b2weld_joint_class)

#define QV_BOX2D_CLASS_DEF(slot, def) extern const nolvek_class_def def;
QV_BOX2D_CLASSES(QV_BOX2D_CLASS_DEF)
#undef QV_BOX2D_CLASS_DEF

// Like the graphics group it is found from its VM, since the development
// runner and tests have no application. Native pointers are the physics
// module's own (physics/).
class Box2dModule : public ModuleGroupOf<Box2dModule> {
 public:
#define QV_BOX2D_SLOT(slot, def) slot##_slot,
  enum slot : size_t { QV_BOX2D_CLASSES(QV_BOX2D_SLOT) slot_count };
#undef QV_BOX2D_SLOT
  static constexpr size_t first_joint_slot = revolute_joint_slot;

  using ModuleGroupOf::ModuleGroupOf;

  bool isInstance(nolvek_value v, slot s) const { return instanceIn(v, s); }
  nolvek_value newInstance(slot s, void* native) const { return makeIn(s, native); }
  bool isBody(nolvek_value v) const { return isInstance(v, body_slot); }
  bool isShape(nolvek_value v) const { return isInstance(v, circle_shape_slot) || isInstance(v, polygon_shape_slot); }
  // The joint class slot the value is an instance of (tested in slot order),
  // or slot_count.
  slot jointSlotOf(nolvek_value v) const {
    for (size_t s = first_joint_slot; s < slot_count; ++s)
      if (instanceIn(v, s)) return slot(s);
    return slot_count;
  }
  bool isJoint(nolvek_value v) const { return jointSlotOf(v) != slot_count; }
};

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

// Gives applications whose manifest uses "box2d" the group; the program's
// installers call it.
void installBox2dModule();
// A filled group for a VM (the module installed); release it before the VM.
std::unique_ptr<Box2dModule> makeBox2dModule(nlv::VM& vm);

// The body's script object (the one createBody returned), or null.
nolvek_value bodyObject(const b2Body* body);
