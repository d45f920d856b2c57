#pragma once
// The joint side of the "box2d" group: the nine joint classes, in the
// group's slot order, and (installed with them) the world's joint members
// and debug drawing, and the world's hooks that keep the joint records in
// step with Box2D (physics/joint_ex.h).
#include "engine/nolvek_api.h"

extern const nolvek_class_def b2revolute_joint_class;
extern const nolvek_class_def b2distance_joint_class;
extern const nolvek_class_def b2friction_joint_class;
extern const nolvek_class_def b2gear_joint_class;
extern const nolvek_class_def b2prismatic_joint_class;
extern const nolvek_class_def b2line_joint_class;
extern const nolvek_class_def b2mouse_joint_class;
extern const nolvek_class_def b2pulley_joint_class;
extern const nolvek_class_def b2weld_joint_class;
