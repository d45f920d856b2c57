#include "graphics/graphics_module.h"

#include <string>

#include "engine/nolvek.h"
#include "graphics/instance_counter.h"
#include "host/base/flags.h"
#include "host/base/host.h"

namespace {

// One entry per slot; classes not built yet stay null and their slots empty.
constinit const nolvek_class_def* const graphics_classes[GraphicsModule::slot_count] = {
    &canvas_class,        // Canvas
    &paint_class,         // Paint
    &path_class,    // Path
    &bitmap_class,  // Bitmap
    &shader_class,        // Shader
    &typeface_class,      // Typeface
    &matrix_class,  // Matrix
    &color_filter_class,  // ColorFilter
    &mask_filter_class,   // MaskFilter
    &view3d_class,  // View3D
};

}  // namespace

void logCounterLine(std::string_view line) {
  if (!verbose) return;
  if (Host* host = Host::instance()) host->logMessage(std::string(line).c_str());
}

void fillGraphicsModule(GraphicsModule& group, nlv::value ns) {
  for (size_t slot = 0; slot < GraphicsModule::slot_count; ++slot) {
    if (!graphics_classes[slot]) continue;
    nolvek_value cls = nolvek::register_class(group.vm(), graphics_classes[slot], ns.bits);
    group.setClass(slot, nlv::value{cls});
  }
}

std::unique_ptr<GraphicsModule> makeGraphicsModule(nlv::VM& vm) {
  auto group = std::make_unique<GraphicsModule>(&vm);
  fillGraphicsModule(*group, nlv::value{});
  return group;
}

namespace {

bool install_graphics_module() {
  ModuleFillers& fill = moduleFillers();
  if (!fill.graphics) fill.graphics = fillGraphicsModule;
  set_counter_log(logCounterLine, true);
  return true;
}

}  // namespace

// The symbol the graphics library asks every program that links it to
// take, which brings this file and its installer along.
extern "C" const bool qv_graphics_module_installed = install_graphics_module();
