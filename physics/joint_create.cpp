// The nine joint creators: checks first, then Box2D's definitions.
#include "physics/joint_create.h"

#include <cmath>
#include <initializer_list>

// Builds Box2D joints from plain option structs. Each creator runs check_bodies first, then its
// own value checks, and answers a refusal with a null record before the world has changed. Once
// the checks pass it fills a Box2D definition and hands it to make, which creates the joint
// together with its b2JointEx record, or a record alone when the world is locked. The distance,
// mouse, line and gear creators then finish on that record, so they rely on it being non-null and
// ask joint() before touching the Box2D joint itself.
const char* joint_refusal_text(joint_refusal refusal) {
  switch (refusal) {
    case joint_refusal::none: return nullptr;
    case joint_refusal::not_body: return "Instance of Body expected";
    case joint_refusal::disposed: return "Disposed object exception";
    case joint_refusal::same_body: return "Joint needs two different bodies";
    case joint_refusal::not_joint: return "Instance of Joint expected";
    case joint_refusal::gear_kind: return "Gear joint needs revolute or prismatic joints";
    case joint_refusal::gear_same_joint: return "Gear joint needs two different joints";
    case joint_refusal::gear_static: return "Gear joint needs joints moving dynamic bodies";
    case joint_refusal::limit_order: return "Lower limit above upper limit";
    case joint_refusal::bad_value: return "Joint value out of range";
    case joint_refusal::raised: return nullptr;
  }
  return nullptr;
}

namespace {

// Null is tested first because the next check calls through both pointers. A body passed twice
// gets same_body only if it belongs to this world; otherwise it is already not_body.
joint_refusal check_bodies(b2World* world, b2Body* a, b2Body* b) {
  if (!a || !b) return joint_refusal::disposed;
  if (a->GetWorld() != world || b->GetWorld() != world) return joint_refusal::not_body;
  if (a == b) return joint_refusal::same_body;
  return joint_refusal::none;
}

bool finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Zero passes, so a motor or friction joint may have no strength; NaN and infinity fail isfinite.
bool force(float v) { return std::isfinite(v) && v >= 0; }

// Equal limits pass, which the default 0 and 0 depend on. NaN would come out as unordered, so
// callers test finite first to report bad_value instead.
bool ordered(float lower, float upper) { return lower <= upper; }

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

joint_made refused(joint_refusal refusal) { return joint_made{nullptr, refusal}; }

// Makes the joint unless the world steps or is otherwise locked; the
// record either way. Should the record not be made, neither is the joint:
// no joint is ever left in the world without one.
joint_made make(b2World* world, b2JointDef& def, joint_kind kind, bool collide, bool locked) {
  def.collideConnected = collide;
  // Either lock leaves the joint null, and the record below is then made detached, with refusal
  // none: callers see a lock only through joint().
  b2Joint* joint = locked || world->IsLocked() ? nullptr : world->CreateJoint(&def);
  try {
    return joint_made{new b2JointEx(joint, kind), joint_refusal::none};
  } catch (...) {
    if (joint) world->DestroyJoint(joint);
    throw;
  }
}

// Shared by the prismatic and line joints. The limits must be ordered even when enableLimit is
// false, since they can be switched on later.
joint_refusal check_translation(const translation_options& o) {
  if (!finite({o.lowerTranslation, o.upperTranslation, o.motorSpeed}) || !force(o.maxMotorForce))
    return joint_refusal::bad_value;
  if (!ordered(o.lowerTranslation, o.upperTranslation)) return joint_refusal::limit_order;
  return joint_refusal::none;
}

}  // namespace

joint_made create_revolute_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, const revolute_options& o,
                                 bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  if (!finite(anchor) || !finite({o.lowerAngle, o.upperAngle, o.motorSpeed}) || !force(o.maxMotorTorque))
    return refused(joint_refusal::bad_value);
  if (!ordered(o.lowerAngle, o.upperAngle)) return refused(joint_refusal::limit_order);
  b2RevoluteJointDef def;
  // Initialize takes the local anchors and reference angle from the bodies' present poses, so the
  // angle limits count from how the bodies stand now.
  def.Initialize(a, b, anchor);
  def.lowerAngle = o.lowerAngle;
  def.upperAngle = o.upperAngle;
  def.enableLimit = o.enableLimit;
  def.maxMotorTorque = o.maxMotorTorque;
  def.motorSpeed = o.motorSpeed;
  def.enableMotor = o.enableMotor;
  return make(world, def, joint_kind::revolute, collide, locked);
}

joint_made create_distance_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchorA, b2Vec2 anchorB,
                                 const distance_options& o, bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  if (!finite(anchorA) || !finite(anchorB) || !finite({o.length, o.frequencyHz, o.dampingRatio}))
    return refused(joint_refusal::bad_value);
  b2DistanceJointDef def;
  def.Initialize(a, b, anchorA, anchorB);
  if (o.hasLength) def.length = o.length;
  // Initialize has set these to the anchors' distance, so they must follow a replaced length: with
  // anchors 3 apart and a length of 2, all three become 2.
  def.minLength = def.maxLength = def.length;
  joint_made made = make(world, def, joint_kind::distance, collide, locked);
  // The springs live in the record, and apply_springs reads them from there, so they are stored
  // before it runs. It calls through the joint pointer, hence the test for a detached record.
  made.joint->frequencyHz = o.frequencyHz;
  made.joint->dampingRatio = o.dampingRatio;
  if (made.joint->joint()) made.joint->apply_springs();
  return made;
}

joint_made create_friction_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, const friction_options& o,
                                 bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  if (!finite(anchor) || !force(o.maxForce) || !force(o.maxTorque)) return refused(joint_refusal::bad_value);
  b2FrictionJointDef def;
  def.Initialize(a, b, anchor);
  def.maxForce = o.maxForce;
  def.maxTorque = o.maxTorque;
  return make(world, def, joint_kind::friction, collide, locked);
}

joint_made create_gear_joint(b2World* world, b2Body* a, b2Body* b, b2JointEx* joint1, b2JointEx* joint2,
                             float ratio, bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  for (b2JointEx* j : {joint1, joint2}) {
    // Detached records are caught here, before world(), which answers null for them and would make
    // the refusal not_joint.
    if (!j || !j->joint()) return refused(joint_refusal::disposed);
    if (j->world() != world) return refused(joint_refusal::not_joint);
    if (j->kind() != joint_kind::revolute && j->kind() != joint_kind::prismatic)
      return refused(joint_refusal::gear_kind);
  }
  if (joint1 == joint2) return refused(joint_refusal::gear_same_joint);
  // Box2D's gear moves the second body of each coupled joint.
  if (joint1->joint()->GetBodyB()->GetType() != b2_dynamicBody ||
      joint2->joint()->GetBodyB()->GetType() != b2_dynamicBody)
    return refused(joint_refusal::gear_static);
  if (!std::isfinite(ratio)) return refused(joint_refusal::bad_value);
  b2GearJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.joint1 = joint1->joint();
  def.joint2 = joint2->joint();
  def.ratio = ratio;
  // Growing the lists can throw, so it comes before the joint exists. Thrown after make, it would
  // leave a gear in the world that its coupled joints do not know of and would not destroy first.
  make_gear_room(joint1, joint2);
  joint_made made = make(world, def, joint_kind::gear, collide, locked);
  // A detached gear must stay out of the lists: destroy_joint repeats until a joint's gear list is
  // empty, and for a detached gear it returns without removing it, so the loop would not end.
  if (made.joint->joint()) couple_gear(made.joint, joint1, joint2);
  return made;
}

joint_made create_prismatic_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, b2Vec2 axis,
                                  float referenceAngle, const translation_options& o, bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  if (!finite(anchor) || !finite(axis) || !std::isfinite(referenceAngle)) return refused(joint_refusal::bad_value);
  if (auto r = check_translation(o); r != joint_refusal::none) return refused(r);
  b2PrismaticJointDef def;
  def.Initialize(a, b, anchor, axis);
  // Must follow Initialize, which sets the reference angle from the bodies' present angles; the
  // caller's angle replaces it.
  def.referenceAngle = referenceAngle;
  def.lowerTranslation = o.lowerTranslation;
  def.upperTranslation = o.upperTranslation;
  def.enableLimit = o.enableLimit;
  def.maxMotorForce = o.maxMotorForce;
  def.motorSpeed = o.motorSpeed;
  def.enableMotor = o.enableMotor;
  return make(world, def, joint_kind::prismatic, collide, locked);
}

joint_made create_line_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, b2Vec2 axis,
                             const translation_options& o, bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  if (!finite(anchor) || !finite(axis)) return refused(joint_refusal::bad_value);
  if (auto r = check_translation(o); r != joint_refusal::none) return refused(r);
  // The wheel joint keeps its axis as given; the line joint's was a direction.
  axis.Normalize();
  // With the axis at unit length, translations and limits are in world units: (3, 4) has become
  // (0.6, 0.8), where the raw axis would have measured every translation five times too large.
  b2WheelJointDef def;
  def.Initialize(a, b, anchor, axis);
  def.lowerTranslation = o.lowerTranslation;
  def.upperTranslation = o.upperTranslation;
  def.enableLimit = o.enableLimit;
  joint_made made = make(world, def, joint_kind::line, collide, locked);
  // The definition's own motor stays off because it would spin the wheel. These fields are read by
  // joints_before_step, which pushes along the axis instead.
  made.joint->lineMotorOn = o.enableMotor;
  made.joint->lineMotorSpeed = o.motorSpeed;
  made.joint->lineMaxMotorForce = o.maxMotorForce;
  return made;
}

joint_made create_mouse_joint(b2World* world, b2Body* a, b2Body* b, const mouse_options& o, bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  if (!finite(o.target) || !force(o.maxForce) || !finite({o.frequencyHz, o.dampingRatio}))
    return refused(joint_refusal::bad_value);
  b2MouseJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  // Box2D also takes the target as the point where body b is grabbed, so the target given here
  // fixes the anchor on b for the joint's life.
  def.target = o.target;
  def.maxForce = o.maxForce;
  joint_made made = make(world, def, joint_kind::mouse, collide, locked);
  made.joint->frequencyHz = o.frequencyHz;
  made.joint->dampingRatio = o.dampingRatio;
  if (made.joint->joint()) made.joint->apply_springs();
  return made;
}

joint_made create_pulley_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 groundA, b2Vec2 groundB,
                               b2Vec2 anchorA, b2Vec2 anchorB, float ratio, bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  // The ratio test matches the one Initialize asserts on, so a tiny positive ratio is refused as
  // well as zero and negative ones.
  if (!finite(groundA) || !finite(groundB) || !finite(anchorA) || !finite(anchorB) || !std::isfinite(ratio) ||
      !(ratio > b2_epsilon))
    return refused(joint_refusal::bad_value);
  b2PulleyJointDef def;
  // The rope lengths come from the anchors as they are now, and the joint keeps lengthA + ratio *
  // lengthB constant: lengths 4 and 6 with ratio 2 hold the sum at 16.
  def.Initialize(a, b, groundA, groundB, anchorA, anchorB, ratio);
  return make(world, def, joint_kind::pulley, collide, locked);
}

joint_made create_weld_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, bool collide, bool locked) {
  if (auto r = check_bodies(world, a, b); r != joint_refusal::none) return refused(r);
  if (!finite(anchor)) return refused(joint_refusal::bad_value);
  b2WeldJointDef def;
  // Keeps the bodies at their present relative angle; the definition's stiffness stays 0, which
  // Box2D treats as a rigid weld.
  def.Initialize(a, b, anchor);
  return make(world, def, joint_kind::weld, collide, locked);
}
