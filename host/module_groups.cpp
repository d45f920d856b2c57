#include "host/module_groups.h"

#include <algorithm>
#include <mutex>

#include "engine/nolvek.h"

namespace {

// Every live group of one kind, so natives find their VM's group.
template <class Group>
class group_registry {
 public:
  void add(Group* g) {
    std::lock_guard<std::mutex> hold(lock_);
    groups_.push_back(g);
  }
  void remove(Group* g) {
    std::lock_guard<std::mutex> hold(lock_);
    groups_.erase(std::remove(groups_.begin(), groups_.end(), g), groups_.end());
  }
  Group* find(const nlv::VM* vm) {
    std::lock_guard<std::mutex> hold(lock_);
    // The newest group wins should a VM ever get a second one.
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
      if ((*it)->vm() == vm) return *it;
    return nullptr;
  }

 private:
  std::mutex lock_;
  std::vector<Group*> groups_;
};

template <class Group>
group_registry<Group>& registry() {
  static group_registry<Group> groups;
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

bool ModuleGroup::instanceIn(nolvek_value v, size_t slot) const {
  nlv::value cls = classAt(slot);
  return nlv::value_is_set(cls) && nolvek::value_is_instance_of(v, cls.bits);
}

nolvek_value ModuleGroup::makeIn(size_t slot, void* native) const {
  nlv::value cls = classAt(slot);
  if (!nlv::value_is_set(cls)) return nolvek::make_undefined();
  nolvek_value object = nolvek::new_instance(vm(), cls.bits);
  nolvek::put_native_data(object, native);
  return object;
}

GraphicsModule::GraphicsModule(nlv::VM* vm) : ModuleGroup(vm) { registry<GraphicsModule>().add(this); }
GraphicsModule::~GraphicsModule() { registry<GraphicsModule>().remove(this); }
GraphicsModule* GraphicsModule::of(const nlv::VM* vm) { return registry<GraphicsModule>().find(vm); }

bool GraphicsModule::isInstance(nolvek_value v, slot s) const { return instanceIn(v, s); }
nolvek_value GraphicsModule::newInstance(slot s, void* native) const { return makeIn(s, native); }

Box2dModule::Box2dModule(nlv::VM* vm) : ModuleGroup(vm) { registry<Box2dModule>().add(this); }
Box2dModule::~Box2dModule() { registry<Box2dModule>().remove(this); }
Box2dModule* Box2dModule::of(const nlv::VM* vm) { return registry<Box2dModule>().find(vm); }

Box2dModule::slot Box2dModule::jointSlotOf(nolvek_value v) const {
  for (size_t s = first_joint_slot; s < slot_count; ++s)
    if (instanceIn(v, s)) return slot(s);
  return slot_count;
}

Game2dModule::Game2dModule(nlv::VM* vm) : ModuleGroup(vm) { registry<Game2dModule>().add(this); }
Game2dModule::~Game2dModule() { registry<Game2dModule>().remove(this); }
Game2dModule* Game2dModule::of(const nlv::VM* vm) { return registry<Game2dModule>().find(vm); }
