#pragma once
// The graphics group of every VM: its classes registered in slot order into
// the namespace the host gives (the global one), each pinned in its slot.
// Linking the graphics library puts the filler among the host's module
// fillers and sends the instance counters' lines to the host log, so every
// application gets the group. A VM made without an application (the
// development runner, tests) gets its group from makeGraphicsModule.
#include <memory>
#include <string_view>

#include "engine/nolvek_api.h"
#include "host/module_groups.h"

// The class descriptions of the built graphics classes.
extern const nolvek_class_def path_class;
extern const nolvek_class_def bitmap_class;
extern const nolvek_class_def matrix_class;
extern const nolvek_class_def canvas_class;
extern const nolvek_class_def paint_class;
extern const nolvek_class_def shader_class;
extern const nolvek_class_def typeface_class;
extern const nolvek_class_def color_filter_class;
extern const nolvek_class_def mask_filter_class;
extern const nolvek_class_def view3d_class;

// The instance counters' sink: the line goes to the host log while the
// "debug" option is on and a host exists.
void logCounterLine(std::string_view line);

// Registers every built class, in slot order, into ns (no value: global).
void fillGraphicsModule(GraphicsModule& group, nlv::value ns);

// A filled group for a VM that has no application; keep it until the VM
// is released, and release it first.
std::unique_ptr<GraphicsModule> makeGraphicsModule(nlv::VM& vm);
