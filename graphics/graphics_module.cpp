/*
 * Expands the class list into a table, fills a VM's group from it, and registers both the group
 * factory and the counter sink with the host.
 */
#include "graphics/graphics_module.h"

#include <string>

#include "engine/nolvek.h"
#include "graphics/instance_counter.h"
#include "host/base/flags.h"
#include "host/base/host.h"

namespace {

#define QV_GRAPHICS_FILL(slot, def) &def,
// The slot enum expands the same list, so index and slot agree: canvas_class is at 0, paint_class
// at 1.
constinit const nolvek_class_def* const graphics_classes[GraphicsModule::slot_count] = {
    QV_GRAPHICS_CLASSES(QV_GRAPHICS_FILL)};
#undef QV_GRAPHICS_FILL

std::unique_ptr<ModuleGroup> make_group(nlv::VM& vm, nlv::value) { return makeGraphicsModule(vm); }

}  // namespace

void logCounterLine(std::string_view line) {
  // The sink is installed as permanently verbose, so this test, made for each line, is what
  // silences it.
  if (!verbose) return;
  if (Host* host = Host::instance()) host->logMessage(std::string(line).c_str());
}

std::unique_ptr<GraphicsModule> makeGraphicsModule(nlv::VM& vm) {
  auto group = std::make_unique<GraphicsModule>(&vm);
  for (size_t slot = 0; slot < GraphicsModule::slot_count; ++slot) group->define(slot, *graphics_classes[slot], 0);
  return group;
}

void installGraphicsModule() {
  installGroup<GraphicsModule>(nullptr, make_group);
  set_counter_log(logCounterLine, true);
}
