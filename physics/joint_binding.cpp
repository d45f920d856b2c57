// The nine joint script classes. An object's native pointer is its joint
// record (b2JointEx), which it shares with the world while the joint lives;
// the finalizer gives up the object's share and never frees a joint. Every
// member of an object whose joint is gone, or that never had one, raises
// "Disposed object exception" and changes nothing. Numbers cross as 32-bit
// floats; assigned values of another type count as 0 (numbers) or false
// (booleans); values Box2D cannot take are refused with their message.
// Each class has its own key (physics/physics_binding.h): a member of one
// joint class refuses the objects of the others.
#include "physics/joint_binding.h"

#include "physics/joint_members.h"
#include "physics/physics_binding.h"

namespace {

using namespace physics_binding;

// Every member takes its record from the kit: any other receiver, an
// object that never had a joint, or one whose joint has gone is refused
// with "Disposed object exception".

template <joint_number M>
nolvek_value get_number(nolvek_vm*, b2JointEx& ex) {
  return float_result(joint_get(ex, M));
}

template <joint_number M>
void set_number(nolvek_vm*, b2JointEx& ex, nolvek_value v) {
  report(joint_set(ex, M, narrow(nolvek::value_to_float(v, 0))));
}

template <joint_flag F>
nolvek_value get_flag(nolvek_vm*, b2JointEx& ex) {
  return nolvek::make_bool(joint_get(ex, F));
}

template <joint_flag F>
void set_flag(nolvek_vm*, b2JointEx& ex, nolvek_value v) {
  joint_set(ex, F, nolvek::value_is_true(v));
}

template <const kit::class_key& K, joint_number M>
constexpr nolvek_prop_def number(const char* name) {
  return kit::property<K, get_number<M>, set_number<M>>(name);
}
template <const kit::class_key& K, joint_flag F>
constexpr nolvek_prop_def flag(const char* name) {
  return kit::property<K, get_flag<F>, set_flag<F>>(name);
}

nolvek_value get_limits(kit::call& c, b2JointEx& ex) {
  return two_results(c.vm(), {joint_get(ex, joint_number::lowerLimit), joint_get(ex, joint_number::upperLimit)});
}

nolvek_value set_limits(kit::call& c, b2JointEx& ex) {
  double lower = c.number(0), upper = c.number(1);
  report(set_joint_limits(ex, narrow(lower), narrow(upper)));
  return c.self();
}

// The limit and motor members the revolute, prismatic and line joints
// share; the revolute joint's motor reads and sets a torque.
template <const kit::class_key& K>
nolvek_method_def limit_methods[] = {
    kit::method<K, get_limits>("getLimits"),
    kit::method<K, set_limits>("setLimits"),
    kit::end_methods(),
};

template <const kit::class_key& K>
nolvek_prop_def limit_properties[] = {
    number<K, joint_number::lowerLimit>("lowerLimit"),
    number<K, joint_number::upperLimit>("upperLimit"),
    flag<K, joint_flag::enableLimit>("enableLimit"),
    flag<K, joint_flag::enableMotor>("enableMotor"),
    number<K, joint_number::motorSpeed>("motorSpeed"),
    number<K, joint_number::motorForce>(&K == &revolute_joint_key ? "motorTorque" : "motorForce"),
    kit::end_properties(),
};

nolvek_prop_def distance_properties[] = {
    number<distance_joint_key, joint_number::length>("length"),
    number<distance_joint_key, joint_number::frequencyHz>("frequencyHz"),
    number<distance_joint_key, joint_number::dampingRatio>("dampingRatio"),
    kit::end_properties(),
};

nolvek_prop_def friction_properties[] = {
    number<friction_joint_key, joint_number::maxForce>("maxForce"),
    number<friction_joint_key, joint_number::maxTorque>("maxTorque"),
    kit::end_properties(),
};

nolvek_prop_def gear_properties[] = {
    number<gear_joint_key, joint_number::ratio>("ratio"),
    kit::end_properties(),
};

nolvek_value get_target(kit::call& c, b2JointEx& ex) { return two_results(c.vm(), mouse_target(ex)); }

nolvek_value set_target(kit::call& c, b2JointEx& ex) {
  double x = c.number(0), y = c.number(1);
  report(set_mouse_target(ex, {narrow(x), narrow(y)}));
  return c.self();
}

nolvek_method_def mouse_methods[] = {
    kit::method<mouse_joint_key, get_target>("getTarget"),
    kit::method<mouse_joint_key, set_target>("setTarget"),
    kit::end_methods(),
};

nolvek_prop_def mouse_properties[] = {
    number<mouse_joint_key, joint_number::dampingRatio>("dampingRatio"),
    number<mouse_joint_key, joint_number::frequencyHz>("frequency"),
    number<mouse_joint_key, joint_number::maxForce>("maxForce"),
    kit::end_properties(),
};

template <int Side>
nolvek_value ground_anchor(kit::call& c, b2JointEx& ex) {
  return two_results(c.vm(), pulley_ground_anchor(ex, Side));
}

template <int Side>
nolvek_value side_length(kit::call&, b2JointEx& ex) {
  return float_result(pulley_length(ex, Side));
}

nolvek_value ratio(kit::call&, b2JointEx& ex) { return float_result(pulley_ratio(ex)); }

nolvek_method_def pulley_methods[] = {
    kit::method<pulley_joint_key, ground_anchor<0>>("getGroundAnchorA"),
    kit::method<pulley_joint_key, ground_anchor<1>>("getGroundAnchorB"),
    kit::method<pulley_joint_key, side_length<0>>("getLength1"),
    kit::method<pulley_joint_key, side_length<1>>("getLength2"),
    kit::method<pulley_joint_key, ratio>("getRatio"),
    kit::end_methods(),
};

// The object's share of its record goes; the joint stays with its world.
void finalize(nolvek_vm*, nolvek_value self) {
  auto* ex = nolvek::native_data_ptr<b2JointEx>(self);
  nolvek::put_native_data(self, nullptr);
  if (ex) ex->release();
}

constexpr nolvek_class_def joint_class(const char* name, const kit::class_key& key, nolvek_method_def* methods,
                                       nolvek_prop_def* properties) {
  return {.name = name, .methods = methods, .properties = properties, .finalizer = finalize, .key = &key};
}

}  // namespace

const nolvek_class_def b2revolute_joint_class = joint_class("b2RevoluteJoint", revolute_joint_key,
                                                            limit_methods<revolute_joint_key>,
                                                            limit_properties<revolute_joint_key>);
const nolvek_class_def b2distance_joint_class =
    joint_class("b2DistanceJoint", distance_joint_key, nullptr, distance_properties);
const nolvek_class_def b2friction_joint_class =
    joint_class("b2FrictionJoint", friction_joint_key, nullptr, friction_properties);
const nolvek_class_def b2gear_joint_class = joint_class("b2GearJoint", gear_joint_key, nullptr, gear_properties);
const nolvek_class_def b2prismatic_joint_class = joint_class("b2PrismaticJoint", prismatic_joint_key,
                                                             limit_methods<prismatic_joint_key>,
                                                             limit_properties<prismatic_joint_key>);
const nolvek_class_def b2line_joint_class =
    joint_class("b2LineJoint", line_joint_key, limit_methods<line_joint_key>, limit_properties<line_joint_key>);
const nolvek_class_def b2mouse_joint_class =
    joint_class("b2MouseJoint", mouse_joint_key, mouse_methods, mouse_properties);
const nolvek_class_def b2pulley_joint_class = joint_class("b2PulleyJoint", pulley_joint_key, pulley_methods, nullptr);
const nolvek_class_def b2weld_joint_class = joint_class("b2WeldJoint", weld_joint_key, nullptr, nullptr);
