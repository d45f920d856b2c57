#pragma once
// Reading and changing a live joint the way the older interface did, over
// Box2D 2.4. Each member is valid for the kinds whose script class lists it
// (the binding's tables); the record must hold a joint.
//
// Differences from the older interface, in one place:
// - motorForce / motorTorque read what the motor applied in the last step
//   as a force or torque (Box2D's impulse times the last step's rate; 0
//   before the first step), and set the motor's maximum;
// - the line joint is a wheel joint whose linear motor is driven here
//   (b2JointEx), its limits are the wheel joint's translation limits;
// - a distance joint's length is at least Box2D's linear slop (0.005);
// - springs keep the frequency and ratio given and read them back.
// Values Box2D would assert on are refused and change nothing: limits with
// the lower end above the upper one, negative or non-finite forces, a
// non-finite gear ratio or mouse target.
#include "physics/joint_create.h"

enum class joint_number : uint8_t {
  lowerLimit,
  upperLimit,
  motorSpeed,
  motorForce,  // revolute: the torque
  length,
  frequencyHz,
  dampingRatio,
  maxForce,
  maxTorque,
  ratio,
};

enum class joint_flag : uint8_t { enableLimit, enableMotor };

float joint_get(const b2JointEx& ex, joint_number member);
// The limit setters keep the other limit.
joint_refusal joint_set(b2JointEx& ex, joint_number member, float value);

bool joint_get(const b2JointEx& ex, joint_flag member);
void joint_set(b2JointEx& ex, joint_flag member, bool on);

// Revolute, prismatic and line joints.
joint_refusal set_joint_limits(b2JointEx& ex, float lower, float upper);

// Mouse joints.
b2Vec2 mouse_target(const b2JointEx& ex);
joint_refusal set_mouse_target(b2JointEx& ex, b2Vec2 target);

// Pulley joints: the ground anchors as made, the sides' present lengths.
b2Vec2 pulley_ground_anchor(const b2JointEx& ex, int side);
float pulley_length(const b2JointEx& ex, int side);
float pulley_ratio(const b2JointEx& ex);
