// The nine joint script classes. An object's native pointer is its joint
// record (b2JointEx), which it shares with the world while the joint lives;
// the finalizer gives up the object's share and never frees a joint. Every
// member of an object whose joint is gone, or that never had one, raises
// "Disposed object exception" and changes nothing. Numbers cross as 32-bit
// floats; assigned values of another type count as 0 (numbers) or false
// (booleans); values Box2D cannot take are refused with their message.
#include "physics/joint_binding.h"

#include "physics/joint_members.h"
#include "physics/physics_binding.h"

namespace {

using namespace physics_binding;
using slot = Box2dModule::slot;

constexpr slot revolute = Box2dModule::revolute_joint_slot;
constexpr slot distance = Box2dModule::distance_joint_slot;
constexpr slot friction = Box2dModule::friction_joint_slot;
constexpr slot gear = Box2dModule::gear_joint_slot;
constexpr slot prismatic = Box2dModule::prismatic_joint_slot;
constexpr slot line = Box2dModule::line_joint_slot;
constexpr slot mouse = Box2dModule::mouse_joint_slot;
constexpr slot pulley = Box2dModule::pulley_joint_slot;

// The record of a live joint behind an instance of the slot's class, or
// null after raising "Disposed object exception".
b2JointEx* live_record(nolvek_vm* vm, nolvek_value self, slot s) {
  auto* ex = static_cast<b2JointEx*>(native_in(vm, self, s));
  if (ex && !ex->joint()) {
    fail(vm, joint_refusal_text(joint_refusal::disposed));
    return nullptr;
  }
  return ex;
}

// Raises the refusal's message, if any.
void report(nolvek_vm* vm, joint_refusal refusal) {
  if (refusal != joint_refusal::none) fail(vm, joint_refusal_text(refusal));
}

template <slot S, joint_number M>
nolvek_value get_number(nolvek_vm* vm, nolvek_value self) {
  b2JointEx* ex = live_record(vm, self, S);
  return ex ? float_result(joint_get(*ex, M)) : nolvek::make_undefined();
}

template <slot S, joint_number M>
void set_number(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (b2JointEx* ex = live_record(vm, self, S)) report(vm, joint_set(*ex, M, narrow(nolvek::value_to_float(v, 0))));
}

template <slot S, joint_flag F>
nolvek_value get_flag(nolvek_vm* vm, nolvek_value self) {
  b2JointEx* ex = live_record(vm, self, S);
  return ex ? nolvek::make_bool(joint_get(*ex, F)) : nolvek::make_undefined();
}

template <slot S, joint_flag F>
void set_flag(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (b2JointEx* ex = live_record(vm, self, S)) joint_set(*ex, F, nolvek::value_is_true(v));
}

template <slot S, joint_number M>
constexpr nolvek_prop_def number(const char* name) {
  return nolvek::property(name, get_number<S, M>, set_number<S, M>);
}
template <slot S, joint_flag F>
constexpr nolvek_prop_def flag(const char* name) {
  return nolvek::property(name, get_flag<S, F>, set_flag<S, F>);
}

template <slot S>
nolvek_value get_limits(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  b2JointEx* ex = live_record(vm, self, S);
  if (!ex) return nolvek::make_undefined();
  return two_results(vm, {joint_get(*ex, joint_number::lowerLimit), joint_get(*ex, joint_number::upperLimit)});
}

template <slot S>
nolvek_value set_limits(nolvek_vm* vm) {
  nolvek_value self = 0;
  double lower = 0, upper = 0;
  nolvek::args(vm).read_value(self).skip().read_float(lower).read_float(upper);
  b2JointEx* ex = live_record(vm, self, S);
  if (!ex) return nolvek::make_undefined();
  joint_refusal refusal = set_joint_limits(*ex, narrow(lower), narrow(upper));
  if (refusal != joint_refusal::none) return fail(vm, joint_refusal_text(refusal));
  return self;
}

// The limit and motor members the revolute, prismatic and line joints
// share; the revolute joint's motor reads and sets a torque.
template <slot S>
nolvek_method_def limit_methods[] = {
    nolvek::method("getLimits", get_limits<S>),
    nolvek::method("setLimits", guarded<set_limits<S>>),
    nolvek::end_methods(),
};

template <slot S>
nolvek_prop_def limit_properties[] = {
    number<S, joint_number::lowerLimit>("lowerLimit"),
    number<S, joint_number::upperLimit>("upperLimit"),
    flag<S, joint_flag::enableLimit>("enableLimit"),
    flag<S, joint_flag::enableMotor>("enableMotor"),
    number<S, joint_number::motorSpeed>("motorSpeed"),
    number<S, joint_number::motorForce>(S == revolute ? "motorTorque" : "motorForce"),
    nolvek::end_properties(),
};

nolvek_prop_def distance_properties[] = {
    number<distance, joint_number::length>("length"),
    number<distance, joint_number::frequencyHz>("frequencyHz"),
    number<distance, joint_number::dampingRatio>("dampingRatio"),
    nolvek::end_properties(),
};

nolvek_prop_def friction_properties[] = {
    number<friction, joint_number::maxForce>("maxForce"),
    number<friction, joint_number::maxTorque>("maxTorque"),
    nolvek::end_properties(),
};

nolvek_prop_def gear_properties[] = {
    number<gear, joint_number::ratio>("ratio"),
    nolvek::end_properties(),
};

nolvek_value get_target(nolvek_vm* vm) {
  b2JointEx* ex = live_record(vm, nolvek::args(vm).get(0), mouse);
  return ex ? two_results(vm, mouse_target(*ex)) : nolvek::make_undefined();
}

nolvek_value set_target(nolvek_vm* vm) {
  nolvek_value self = 0;
  double x = 0, y = 0;
  nolvek::args(vm).read_value(self).skip().read_float(x).read_float(y);
  b2JointEx* ex = live_record(vm, self, mouse);
  if (!ex) return nolvek::make_undefined();
  joint_refusal refusal = set_mouse_target(*ex, {narrow(x), narrow(y)});
  if (refusal != joint_refusal::none) return fail(vm, joint_refusal_text(refusal));
  return self;
}

nolvek_method_def mouse_methods[] = {
    nolvek::method("getTarget", get_target),
    nolvek::method("setTarget", guarded<set_target>),
    nolvek::end_methods(),
};

nolvek_prop_def mouse_properties[] = {
    number<mouse, joint_number::dampingRatio>("dampingRatio"),
    number<mouse, joint_number::frequencyHz>("frequency"),
    number<mouse, joint_number::maxForce>("maxForce"),
    nolvek::end_properties(),
};

template <int Side>
nolvek_value ground_anchor(nolvek_vm* vm) {
  b2JointEx* ex = live_record(vm, nolvek::args(vm).get(0), pulley);
  return ex ? two_results(vm, pulley_ground_anchor(*ex, Side)) : nolvek::make_undefined();
}

template <int Side>
nolvek_value side_length(nolvek_vm* vm) {
  b2JointEx* ex = live_record(vm, nolvek::args(vm).get(0), pulley);
  return ex ? float_result(pulley_length(*ex, Side)) : nolvek::make_undefined();
}

nolvek_value ratio(nolvek_vm* vm) {
  b2JointEx* ex = live_record(vm, nolvek::args(vm).get(0), pulley);
  return ex ? float_result(pulley_ratio(*ex)) : nolvek::make_undefined();
}

nolvek_method_def pulley_methods[] = {
    nolvek::method("getGroundAnchorA", ground_anchor<0>),
    nolvek::method("getGroundAnchorB", ground_anchor<1>),
    nolvek::method("getLength1", side_length<0>),
    nolvek::method("getLength2", side_length<1>),
    nolvek::method("getRatio", ratio),
    nolvek::end_methods(),
};

// The object's share of its record goes; the joint stays with its world.
void finalize(nolvek_vm*, nolvek_value self) {
  auto* ex = nolvek::native_data_ptr<b2JointEx>(self);
  nolvek::put_native_data(self, nullptr);
  if (ex) ex->release();
}

constexpr nolvek_class_def joint_class(const char* name, nolvek_method_def* methods, nolvek_prop_def* properties) {
  return {name, methods, properties, nullptr, nullptr, nullptr, finalize, nullptr, nullptr, nullptr, 0};
}

}  // namespace

const nolvek_class_def b2revolute_joint_class =
    joint_class("b2RevoluteJoint", limit_methods<revolute>, limit_properties<revolute>);
const nolvek_class_def b2distance_joint_class = joint_class("b2DistanceJoint", nullptr, distance_properties);
const nolvek_class_def b2friction_joint_class = joint_class("b2FrictionJoint", nullptr, friction_properties);
const nolvek_class_def b2gear_joint_class = joint_class("b2GearJoint", nullptr, gear_properties);
const nolvek_class_def b2prismatic_joint_class =
    joint_class("b2PrismaticJoint", limit_methods<prismatic>, limit_properties<prismatic>);
const nolvek_class_def b2line_joint_class = joint_class("b2LineJoint", limit_methods<line>, limit_properties<line>);
const nolvek_class_def b2mouse_joint_class = joint_class("b2MouseJoint", mouse_methods, mouse_properties);
const nolvek_class_def b2pulley_joint_class = joint_class("b2PulleyJoint", pulley_methods, nullptr);
const nolvek_class_def b2weld_joint_class = joint_class("b2WeldJoint", nullptr, nullptr);
