#include "host/module_groups.h"

#include <algorithm>
#include <mutex>

#include "engine/nolvek.h"

namespace {

// The live groups of one kind, so natives find their VM's group.
class live_groups {
 public:
  void add(ModuleGroup* group) {
    std::lock_guard<std::mutex> hold(lock_);
    groups_.push_back(group);
  }
  void remove(ModuleGroup* group) {
    std::lock_guard<std::mutex> hold(lock_);
    groups_.erase(std::remove(groups_.begin(), groups_.end(), group), groups_.end());
  }
  // The newest group wins should a VM ever get a second one.
  ModuleGroup* find(const nlv::VM* vm) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
      if ((*it)->vm() == vm) return *it;
    return nullptr;
  }

 private:
  std::mutex lock_;
  std::vector<ModuleGroup*> groups_;
};

live_groups& graphics_groups() {
  static live_groups groups;
  return groups;
}

live_groups& game2d_groups() {
  static live_groups groups;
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

bool ModuleGroup::isInstanceOfSlot(nolvek_value v, size_t slot) const {
  nlv::value cls = classAt(slot);
  return nlv::value_is_set(cls) && nolvek::value_is_instance_of(v, cls.bits);
}

ModuleFillers& moduleFillers() {
  static ModuleFillers fillers;
  return fillers;
}

GraphicsModule::GraphicsModule(nlv::VM* vm) : ModuleGroup(vm) { graphics_groups().add(this); }

GraphicsModule::~GraphicsModule() { graphics_groups().remove(this); }

GraphicsModule* GraphicsModule::of(const nlv::VM* vm) {
  return static_cast<GraphicsModule*>(graphics_groups().find(vm));
}

bool GraphicsModule::isInstance(nolvek_value v, slot s) const { return isInstanceOfSlot(v, s); }

nolvek_value GraphicsModule::newInstance(slot s, void* native) const {
  nlv::value cls = classAt(s);
  if (!nlv::value_is_set(cls)) return nolvek::make_undefined();
  nolvek_value object = nolvek::new_instance(vm(), cls.bits);
  nolvek::put_native_data(object, native);
  return object;
}

Game2dModule::Game2dModule(nlv::VM* vm) : ModuleGroup(vm) { game2d_groups().add(this); }

Game2dModule::~Game2dModule() { game2d_groups().remove(this); }

Game2dModule* Game2dModule::of(const nlv::VM* vm) { return static_cast<Game2dModule*>(game2d_groups().find(vm)); }
