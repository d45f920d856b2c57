#include "host/module_groups.h"

#include <algorithm>
#include <mutex>

#include "engine/nolvek.h"

namespace {

// Every live graphics group, so natives find their VM's group.
std::mutex graphics_groups_lock;
std::vector<GraphicsModule*>& graphics_groups() {
  static std::vector<GraphicsModule*> groups;
  return groups;
}

}  // namespace

nlv::value ModuleGroup::classAt(size_t slot) const {
  return slot < slots_.size() && slots_[slot] ? slots_[slot]->get() : nlv::value{};
}

void ModuleGroup::setClass(size_t slot, nlv::value cls) {
  if (slots_.size() <= slot) slots_.resize(slot + 1);
  slots_[slot] = std::make_unique<nlv::pinned>(vm_, cls);
}

ModuleFillers& moduleFillers() {
  static ModuleFillers fillers;
  return fillers;
}

GraphicsModule::GraphicsModule(nlv::VM* vm) : ModuleGroup(vm) {
  std::lock_guard<std::mutex> hold(graphics_groups_lock);
  graphics_groups().push_back(this);
}

GraphicsModule::~GraphicsModule() {
  std::lock_guard<std::mutex> hold(graphics_groups_lock);
  auto& groups = graphics_groups();
  groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
}

GraphicsModule* GraphicsModule::of(const nlv::VM* vm) {
  std::lock_guard<std::mutex> hold(graphics_groups_lock);
  // The newest group wins should a VM ever get a second one.
  auto& groups = graphics_groups();
  for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    if ((*it)->vm() == vm) return *it;
  return nullptr;
}

bool GraphicsModule::isInstance(nolvek_value v, slot s) const {
  nlv::value cls = classAt(s);
  return nlv::value_is_set(cls) && nolvek::value_is_instance_of(v, cls.bits);
}

nolvek_value GraphicsModule::newInstance(slot s, void* native) const {
  nlv::value cls = classAt(s);
  if (!nlv::value_is_set(cls)) return nolvek::make_undefined();
  nolvek_value object = nolvek::new_instance(vm(), cls.bits);
  nolvek::put_native_data(object, native);
  return object;
}
