// The joint records: links, gear order, springs and the line joint's motor.
#include "physics/joint_ex.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

b2JointEx::b2JointEx(b2Joint* joint, joint_kind kind) : joint_(joint), kind_(kind) {
  if (joint_) {
    b2compat::set_joint_link(*joint_, static_cast<JointLink*>(this));
    ++refs_;
  }
}

b2JointEx* b2JointEx::fromJoint(b2Joint* joint) { return dynamic_cast<b2JointEx*>(JointLink::fromJoint(joint)); }

void b2JointEx::release() {
  if (--refs_ == 0) delete this;
}

void b2JointEx::detach() {
  if (!joint_) return;
  for (b2JointEx*& other : coupled_) {
    if (!other) continue;
    auto& list = other->gears_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    other = nullptr;
  }
  // Gears still listed here were freed by someone else: forget them.
  for (b2JointEx* gear : gears_) {
    for (b2JointEx*& c : gear->coupled_)
      if (c == this) c = nullptr;
  }
  gears_.clear();
  b2compat::set_joint_link(*joint_, nullptr);
  joint_ = nullptr;
  release();
}

void make_gear_room(b2JointEx* joint1, b2JointEx* joint2) {
  for (b2JointEx* joint : {joint1, joint2}) {
    auto& list = joint->gears_;
    if (list.size() == list.capacity()) list.reserve(std::max<size_t>(4, 2 * list.size()));
  }
}

void couple_gear(b2JointEx* gear, b2JointEx* joint1, b2JointEx* joint2) {
  gear->coupled_[0] = joint1;
  gear->coupled_[1] = joint2;
  joint1->gears_.push_back(gear);
  if (joint2 != joint1) joint2->gears_.push_back(gear);
}

void destroy_joint(b2JointEx* ex) {
  if (!ex->joint_) return;
  b2World* world = ex->world();
  if (world->IsLocked()) return;
  ex->retain();
  while (!ex->gears_.empty()) destroy_joint(ex->gears_.back());
  b2Joint* joint = ex->joint_;
  ex->detach();
  world->DestroyJoint(joint);
  ex->release();
}

void destroy_body_joints(b2Body* body) {
  if (body->GetWorld()->IsLocked()) return;
  // The list is read afresh after each joint: one may take gears over the
  // body's other joints with it. Nothing here allocates, so a teardown is
  // never stopped halfway by memory running out.
  for (;;) {
    b2JointEx* next = nullptr;
    for (b2JointEdge* edge = body->GetJointList(); edge && !next; edge = edge->next)
      next = b2JointEx::fromJoint(edge->joint);
    if (!next) return;
    destroy_joint(next);
  }
}

void detach_world_joints(b2World* world) {
  for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext())
    if (b2JointEx* ex = b2JointEx::fromJoint(joint)) ex->detach();
}

void joint_goodbye(b2Joint* joint) {
  if (b2JointEx* ex = b2JointEx::fromJoint(joint)) ex->detach();
}

namespace {

// What the older interface computed for a spring of frequency hz and
// damping ratio over the given mass.
void spring_of(float mass, float hz, float ratio, float* stiffness, float* damping) {
  float omega = 2.0f * std::numbers::pi_v<float> * hz;
  *stiffness = mass * omega * omega;
  *damping = 2.0f * mass * ratio * omega;
}

// A distance joint without a spring keeps its length exactly; Box2D 2.4
// does that when its minimum and maximum equal the length. The order of
// the two calls keeps each inside the other's clamp.
void pin_length(b2DistanceJoint* d) {
  float length = d->GetLength();
  if (length > d->GetMaxLength()) {
    d->SetMaxLength(length);
    d->SetMinLength(length);
  } else {
    d->SetMinLength(length);
    d->SetMaxLength(length);
  }
}

float inverse_mass(const b2Body* body) {
  if (body->GetType() != b2_dynamicBody) return 0;
  float mass = body->GetMass();
  return mass > 0 ? 1.0f / mass : 0.0f;
}

// The body's inverse rotational inertia about its centre of mass.
float inverse_inertia(const b2Body* body) {
  if (body->GetType() != b2_dynamicBody || body->IsFixedRotation()) return 0;
  b2Vec2 c = body->GetLocalCenter();
  float inertia = body->GetInertia() - body->GetMass() * b2Dot(c, c);
  return inertia > 0 ? 1.0f / inertia : 0.0f;
}

// One impulse per step along the axis, bounded by the maximum force, that
// brings the bodies' relative speed along the axis to the motor's speed.
void drive_line_motor(b2JointEx* ex, float dt) {
  ex->lineMotorImpulse = 0;
  if (!ex->lineMotorOn || dt <= 0) return;
  auto* wheel = ex->as<b2WheelJoint>();
  b2Body* a = wheel->GetBodyA();
  b2Body* b = wheel->GetBodyB();
  b2Vec2 axis = b2Mul(a->GetTransform().q, wheel->GetLocalAxisA());
  b2Vec2 pA = a->GetWorldPoint(wheel->GetLocalAnchorA());
  b2Vec2 pB = b->GetWorldPoint(wheel->GetLocalAnchorB());
  float crossA = b2Cross(pA - a->GetWorldCenter(), axis);
  float crossB = b2Cross(pB - b->GetWorldCenter(), axis);
  float invMass = inverse_mass(a) + inverse_mass(b) + inverse_inertia(a) * crossA * crossA +
                  inverse_inertia(b) * crossB * crossB;
  if (!(invMass > 0)) return;
  float speed = b2Dot(axis, b->GetLinearVelocityFromWorldPoint(pB) - a->GetLinearVelocityFromWorldPoint(pA));
  float limit = ex->lineMaxMotorForce * dt;
  float impulse = std::clamp((ex->lineMotorSpeed - speed) / invMass, -limit, limit);
  if (!(impulse != 0) || !std::isfinite(impulse)) return;
  b->ApplyLinearImpulse(impulse * axis, pB, true);
  a->ApplyLinearImpulse(-impulse * axis, pA, true);
  ex->lineMotorImpulse = impulse;
}

}  // namespace

void b2JointEx::apply_springs() {
  float stiffness = 0, damping = 0;
  if (kind_ == joint_kind::distance) {
    auto* d = as<b2DistanceJoint>();
    if (frequencyHz > 0) {
      b2LinearStiffness(stiffness, damping, frequencyHz, dampingRatio, d->GetBodyA(), d->GetBodyB());
      d->SetMaxLength(b2_maxFloat);
      d->SetMinLength(0);
    } else {
      pin_length(d);
    }
    d->SetStiffness(stiffness);
    d->SetDamping(damping);
  } else if (kind_ == joint_kind::mouse) {
    // The mouse joint's spring pulls the dragged body alone.
    auto* m = as<b2MouseJoint>();
    spring_of(m->GetBodyB()->GetMass(), frequencyHz, dampingRatio, &stiffness, &damping);
    m->SetStiffness(stiffness);
    m->SetDamping(damping);
  }
}

void joints_before_step(b2World* world, float dt) {
  float invDt = dt > 0 ? 1.0f / dt : 0.0f;
  for (b2Joint* joint = world->GetJointList(); joint; joint = joint->GetNext()) {
    b2JointEx* ex = b2JointEx::fromJoint(joint);
    if (!ex) continue;
    ex->invDt = invDt;
    switch (ex->kind()) {
      case joint_kind::distance:
      case joint_kind::mouse:
        ex->apply_springs();
        break;
      case joint_kind::line:
        drive_line_motor(ex, dt);
        break;
      default:
        break;
    }
  }
}
