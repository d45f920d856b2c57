#pragma once
// b2JointEx: the record behind every joint a script can reach. It links the
// Box2D joint (its user data points back here) to the script object, keeps
// what Box2D 2.4 no longer stores in the joint itself (the springs as a
// frequency and a damping ratio, the line joint's linear motor, the time
// step of the last step) and the gear joints that couple it.
//
// Lifetime: a record is shared by the world side (while its joint lives)
// and by whoever made it (the script object, until its finalizer). When
// the joint goes, by destroy_joint, with one of its bodies or with the
// world, the record is detached: joint() answers null from then on and
// never again holds a joint. A gear joint always goes before the joints
// it couples, so Box2D never holds a gear over a freed joint.
//
// Nothing here may run while the world steps: the callers check
// b2World::IsLocked first (a joint made while locked is a detached record).
#include <cstdint>
#include <vector>

#include "physics/physics_world.h"

enum class joint_kind : uint8_t { revolute, distance, friction, gear, prismatic, line, mouse, pulley, weld };

class b2JointEx final : public JointLink {
 public:
  // A record for the joint (null: a record that never holds one), with one
  // reference for its maker. A live joint adds the world's reference.
  b2JointEx(b2Joint* joint, joint_kind kind);
  b2JointEx(const b2JointEx&) = delete;
  b2JointEx& operator=(const b2JointEx&) = delete;

  // The record of a joint made here; null for any other joint.
  static b2JointEx* fromJoint(b2Joint* joint);

  void retain() { ++refs_; }
  // Deletes the record with its last reference.
  void release();

  b2Joint* joint() const { return joint_; }
  joint_kind kind() const { return kind_; }
  template <class J>
  J* as() const { return static_cast<J*>(joint_); }
  b2World* world() const { return joint_ ? joint_->GetBodyA()->GetWorld() : nullptr; }

  // The joint went, or is about to go, without this record being told by
  // destroy_joint: forget it and drop the world's reference.
  void detach();
  // Box2D is about to free the joint (with a body, or the world).
  void jointGone(b2Joint*) override { detach(); }

  // Springs of the distance and mouse joints, as the older interface gives
  // them; Box2D gets stiffness and damping from them (apply_springs).
  float frequencyHz = 0;
  float dampingRatio = 0;
  // The line joint's motor along its axis (Box2D's wheel joint has only a
  // rotating one); motorImpulse is what it applied in the last step.
  bool lineMotorOn = false;
  float lineMotorSpeed = 0;
  float lineMaxMotorForce = 0;
  float lineMotorImpulse = 0;
  // 1 / the time step of the world's last step (0 before the first): turns
  // the motors' impulses into the forces and torques scripts read.
  float invDt = 0;

  // Gives Box2D the stiffness and damping the springs mean for the bodies'
  // present masses; a distance joint without a spring is rigid.
  void apply_springs();

 private:
  ~b2JointEx() override = default;
  friend void destroy_joint(b2JointEx* ex);
  friend void make_gear_room(b2JointEx* joint1, b2JointEx* joint2);
  friend void couple_gear(b2JointEx* gear, b2JointEx* joint1, b2JointEx* joint2);

  b2Joint* joint_;
  joint_kind kind_;
  int refs_ = 1;
  // Gear joints coupling this joint; for a gear, the two joints it couples.
  std::vector<b2JointEx*> gears_;
  b2JointEx* coupled_[2] = {nullptr, nullptr};
};

// Room for one more gear in each joint's list, made before the gear's own
// joint: may throw std::bad_alloc, with nothing made yet to undo.
void make_gear_room(b2JointEx* joint1, b2JointEx* joint2);
// Records that the gear couples the two joints, so it goes first. Never
// throws once make_gear_room made room for it.
void couple_gear(b2JointEx* gear, b2JointEx* joint1, b2JointEx* joint2);

// Destroys the record's joint (a detached record: nothing), the gear joints
// coupling it first. The caller has checked that the world is not locked.
void destroy_joint(b2JointEx* ex);

// Before Box2D destroys a body: destroys its joints here, gears over them
// first, so that none is left for Box2D to free behind a record's back.
// Allocates nothing, so it cannot fail partway.
void destroy_body_joints(b2Body* body);

// Before the world itself goes: detaches every record of its joints.
void detach_world_joints(b2World* world);

// Box2D's destruction listener reports a joint it frees with a body.
void joint_goodbye(b2Joint* joint);

// Before each step of dt seconds: springs for the present masses, the line
// joints' motors, and the step's rate for the motor readings.
void joints_before_step(b2World* world, float dt);
