#pragma once
// The joint side of the "box2d" group: the nine joint classes (their slots
// in physics/box2d_module.h), the world's joint members and debug drawing,
// and the world's hooks that keep the joint records in step with Box2D
// (physics/joint_ex.h).
#include "physics/box2d_module.h"

// Puts the world's joint members and debug drawing in worldExtensions and
// the joint records' hooks into the world; installBox2dModule calls it.
void installJointSide();
