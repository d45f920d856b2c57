// The joints' members over Box2D 2.4.
#include "physics/joint_members.h"

#include <cmath>

namespace {

// The revolute, prismatic and wheel joints share their limit interface.
template <class F>
decltype(auto) with_limits(const b2JointEx& ex, F f) {
  // The casts are unchecked, so a caller must pass a live joint of one of these three kinds; any
  // other kind would be treated as a wheel joint. The callable is compiled for all three types and
  // may use only members they share.
  switch (ex.kind()) {
    case joint_kind::revolute: return f(ex.as<b2RevoluteJoint>());
    case joint_kind::prismatic: return f(ex.as<b2PrismaticJoint>());
    default: return f(ex.as<b2WheelJoint>());
  }
}

bool is_force(float v) { return std::isfinite(v) && v >= 0; }

}  // namespace

// Moves both ends at once, which single changes through joint_set cannot always do: from 0..1 to
// 5..6, setting the lower limit to 5 first is refused because the upper one is still 1.
joint_refusal set_joint_limits(b2JointEx& ex, float lower, float upper) {
  if (!std::isfinite(lower) || !std::isfinite(upper)) return joint_refusal::bad_value;
  if (!(lower <= upper)) return joint_refusal::limit_order;
  with_limits(ex, [&](auto* j) { j->SetLimits(lower, upper); });
  return joint_refusal::none;
}

// The member must suit the joint's kind and the joint must be live; neither is checked here.
float joint_get(const b2JointEx& ex, joint_number member) {
  switch (member) {
    case joint_number::lowerLimit: return with_limits(ex, [](auto* j) { return j->GetLowerLimit(); });
    case joint_number::upperLimit: return with_limits(ex, [](auto* j) { return j->GetUpperLimit(); });
    case joint_number::motorSpeed:
      if (ex.kind() == joint_kind::line) return ex.lineMotorSpeed;
      return with_limits(ex, [](auto* j) { return j->GetMotorSpeed(); });
    // Reads the force or torque applied in the last step, while joint_set on the same member sets
    // the maximum. An impulse of 0.5 in a step of 0.02 s gives 0.5 * 50 = 25.
    case joint_number::motorForce:
      if (ex.kind() == joint_kind::revolute) return ex.as<b2RevoluteJoint>()->GetMotorTorque(ex.invDt);
      if (ex.kind() == joint_kind::prismatic) return ex.as<b2PrismaticJoint>()->GetMotorForce(ex.invDt);
      return ex.lineMotorImpulse * ex.invDt;
    // The rest length, not the present distance between the anchors.
    case joint_number::length: return ex.as<b2DistanceJoint>()->GetLength();
    case joint_number::frequencyHz: return ex.frequencyHz;
    case joint_number::dampingRatio: return ex.dampingRatio;
    case joint_number::maxForce:
      if (ex.kind() == joint_kind::mouse) return ex.as<b2MouseJoint>()->GetMaxForce();
      return ex.as<b2FrictionJoint>()->GetMaxForce();
    case joint_number::maxTorque: return ex.as<b2FrictionJoint>()->GetMaxTorque();
    case joint_number::ratio: return ex.as<b2GearJoint>()->GetRatio();
  }
  return 0;
}

joint_refusal joint_set(b2JointEx& ex, joint_number member, float value) {
  if (!std::isfinite(value)) return joint_refusal::bad_value;
  switch (member) {
    // The other end is read back from the joint, so a limit that would cross it is refused and
    // both stay as they were.
    case joint_number::lowerLimit: return set_joint_limits(ex, value, joint_get(ex, joint_number::upperLimit));
    case joint_number::upperLimit: return set_joint_limits(ex, joint_get(ex, joint_number::lowerLimit), value);
    case joint_number::motorSpeed:
      if (ex.kind() == joint_kind::line) ex.lineMotorSpeed = value;
      else with_limits(ex, [&](auto* j) { j->SetMotorSpeed(value); });
      return joint_refusal::none;
    case joint_number::motorForce:
      if (!is_force(value)) return joint_refusal::bad_value;
      if (ex.kind() == joint_kind::revolute) ex.as<b2RevoluteJoint>()->SetMaxMotorTorque(value);
      else if (ex.kind() == joint_kind::prismatic) ex.as<b2PrismaticJoint>()->SetMaxMotorForce(value);
      else ex.lineMaxMotorForce = value;
      return joint_refusal::none;
    case joint_number::length:
      ex.as<b2DistanceJoint>()->SetLength(value);
      // SetLength leaves the minimum and maximum alone, so a joint without a spring would still
      // hold its old length. Going from 2 to 3, apply_springs pins both to 3.
      ex.apply_springs();
      return joint_refusal::none;
    case joint_number::frequencyHz:
      ex.frequencyHz = value;
      // Crossing zero changes more than stiffness for a distance joint: a positive frequency frees
      // its length range, and zero or less pins it again.
      ex.apply_springs();
      return joint_refusal::none;
    case joint_number::dampingRatio:
      ex.dampingRatio = value;
      ex.apply_springs();
      return joint_refusal::none;
    case joint_number::maxForce:
      if (!is_force(value)) return joint_refusal::bad_value;
      if (ex.kind() == joint_kind::mouse) ex.as<b2MouseJoint>()->SetMaxForce(value);
      else ex.as<b2FrictionJoint>()->SetMaxForce(value);
      return joint_refusal::none;
    case joint_number::maxTorque:
      if (!is_force(value)) return joint_refusal::bad_value;
      ex.as<b2FrictionJoint>()->SetMaxTorque(value);
      return joint_refusal::none;
    case joint_number::ratio:
      ex.as<b2GearJoint>()->SetRatio(value);
      return joint_refusal::none;
  }
  return joint_refusal::none;
}

bool joint_get(const b2JointEx& ex, joint_flag member) {
  if (member == joint_flag::enableLimit) return with_limits(ex, [](auto* j) { return j->IsLimitEnabled(); });
  // The wheel joint's own motor flag concerns rotation and says nothing about the motor along the
  // axis.
  if (ex.kind() == joint_kind::line) return ex.lineMotorOn;
  return with_limits(ex, [](auto* j) { return j->IsMotorEnabled(); });
}

void joint_set(b2JointEx& ex, joint_flag member, bool on) {
  if (member == joint_flag::enableLimit) {
    with_limits(ex, [&](auto* j) { j->EnableLimit(on); });
  } else if (ex.kind() == joint_kind::line) {
    // Takes effect at the next joints_before_step; the impulse applied there wakes the bodies.
    ex.lineMotorOn = on;
  } else {
    with_limits(ex, [&](auto* j) { j->EnableMotor(on); });
  }
}

b2Vec2 mouse_target(const b2JointEx& ex) { return ex.as<b2MouseJoint>()->GetTarget(); }

joint_refusal set_mouse_target(b2JointEx& ex, b2Vec2 target) {
  // A NaN target would pass through the spring into the body's velocity.
  if (!std::isfinite(target.x) || !std::isfinite(target.y)) return joint_refusal::bad_value;
  ex.as<b2MouseJoint>()->SetTarget(target);
  return joint_refusal::none;
}

// Side 0 is A; any other value means B.
b2Vec2 pulley_ground_anchor(const b2JointEx& ex, int side) {
  auto* p = ex.as<b2PulleyJoint>();
  return side == 0 ? p->GetGroundAnchorA() : p->GetGroundAnchorB();
}

// Measured from the ground anchor to the body's anchor at the bodies' present poses, so it changes
// as they move.
float pulley_length(const b2JointEx& ex, int side) {
  auto* p = ex.as<b2PulleyJoint>();
  return side == 0 ? p->GetCurrentLengthA() : p->GetCurrentLengthB();
}

// Separate from joint_number::ratio, which casts to a gear joint.
float pulley_ratio(const b2JointEx& ex) { return ex.as<b2PulleyJoint>()->GetRatio(); }
