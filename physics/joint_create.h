#pragma once
// Making the nine joint kinds from the options of the older interface over
// Box2D 2.4: the distance and mouse joints' springs as a frequency and a
// damping ratio, the line joint as a wheel joint without a spring whose
// linear motor b2JointEx drives, pulleys without length maxima.
//
// Everything Box2D would assert on is refused first, with the world left
// unchanged: a body that is gone (null) or of another world, a joint's two
// bodies being one, limits whose lower end is above the upper one, negative
// or non-finite forces, a pulley ratio not above zero, gears over anything
// but two distinct live revolute or prismatic joints of the world, or whose
// coupled joints do not move a dynamic body. While the world steps no joint
// is made: the answer is then a record that holds none.
//
// `locked` says the world may not change now for a reason Box2D does not
// know of (a body's teardown in progress); Box2D's own lock is always
// respected. A made record carries one reference for the caller.
#include <cstdint>

#include "physics/joint_ex.h"

enum class joint_refusal : uint8_t {
  none,
  not_body,       // a body of another world
  disposed,       // a body or joint that is gone
  same_body,
  not_joint,      // a gear over a joint of another world
  gear_kind,      // a gear over a joint that is neither revolute nor prismatic
  gear_same_joint,
  gear_static,    // a gear whose coupled joints' second bodies are not dynamic
  limit_order,
  bad_value,
  raised,         // the caller has raised its own error
};

// The message scripts get for a refusal (none: null).
const char* joint_refusal_text(joint_refusal refusal);

struct joint_made {
  b2JointEx* joint = nullptr;
  joint_refusal refusal = joint_refusal::none;
};

struct revolute_options {
  float lowerAngle = 0, upperAngle = 0;
  bool enableLimit = false;
  float maxMotorTorque = 0, motorSpeed = 0;
  bool enableMotor = false;
};

struct distance_options {
  bool hasLength = false;  // the length replaces the anchors' distance
  float length = 1;
  float frequencyHz = 0, dampingRatio = 0;
};

struct friction_options {
  float maxForce = 0, maxTorque = 0;
};

// The prismatic and the line joint.
struct translation_options {
  float lowerTranslation = 0, upperTranslation = 0;
  bool enableLimit = false;
  float maxMotorForce = 0, motorSpeed = 0;
  bool enableMotor = false;
};

struct mouse_options {
  float maxForce = 0, frequencyHz = 5, dampingRatio = 0.7f;
  b2Vec2 target{0, 0};
};

joint_made create_revolute_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, const revolute_options& o,
                                 bool collide,
                                 bool locked = false);
joint_made create_distance_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchorA, b2Vec2 anchorB,
                                 const distance_options& o, bool collide,
                                 bool locked = false);
joint_made create_friction_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, const friction_options& o,
                                 bool collide,
                                 bool locked = false);
joint_made create_gear_joint(b2World* world, b2Body* a, b2Body* b, b2JointEx* joint1, b2JointEx* joint2,
                             float ratio, bool collide,
                                 bool locked = false);
joint_made create_prismatic_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, b2Vec2 axis,
                                  float referenceAngle, const translation_options& o, bool collide,
                                 bool locked = false);
joint_made create_line_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, b2Vec2 axis,
                             const translation_options& o, bool collide,
                                 bool locked = false);
joint_made create_mouse_joint(b2World* world, b2Body* a, b2Body* b, const mouse_options& o, bool collide,
                                 bool locked = false);
joint_made create_pulley_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 groundA, b2Vec2 groundB,
                               b2Vec2 anchorA, b2Vec2 anchorB, float ratio, bool collide,
                                 bool locked = false);
joint_made create_weld_joint(b2World* world, b2Body* a, b2Body* b, b2Vec2 anchor, bool collide,
                                 bool locked = false);
