/*
 * Keeps the list of installed modules and, for each VM, the pinned classes of a module's group. A
 * module's index in the list is its kind, and a group enters itself in its VM's table under that
 * kind. Entries are not removed from the list, so a kind stays valid once given.
 */
#include "host/module_groups.h"

#include "core/qv_assert.h"
#include "engine/nolvek.h"

namespace {

std::vector<ModuleInstall>& modules() {
  static std::vector<ModuleInstall> installed;
  return installed;
}

}  // namespace

ModuleGroup::ModuleGroup(nlv::VM* vm, size_t kind) : vm_(vm), kind_(kind) {
  if (kind_ < no_kind) vm_->module_groups[kind_] = this;
}

ModuleGroup::~ModuleGroup() {
  // A newer group may have taken the entry; destroying the older one must not clear it.
  if (kind_ < no_kind && vm_->module_groups[kind_] == this) vm_->module_groups[kind_] = nullptr;
}

nlv::value ModuleGroup::classAt(size_t slot) const {
  return slot < slots_.size() && slots_[slot] ? slots_[slot]->get() : nlv::value{};
}

void ModuleGroup::setClass(size_t slot, nlv::value cls) {
  // Slots may be filled in any order, and gaps stay null. Each holder is allocated separately, so
  // its address stays fixed when the vector grows.
  if (slots_.size() <= slot) slots_.resize(slot + 1);
  slots_[slot] = std::make_unique<nlv::pinned>(vm_, cls);
}

nolvek_value ModuleGroup::define(size_t slot, const nolvek_class_def& def, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(vm_, &def, ns);
  setClass(slot, nlv::value{cls});
  return cls;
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

size_t installModule(const ModuleInstall& module) {
  // The make function identifies a module, so a repeated install keeps the first entry, including
  // its uses word.
  for (size_t i = 0; i < modules().size(); ++i)
    if (modules()[i].make == module.make) return i;
  QV_ASSERT(modules().size() < ModuleGroup::no_kind);
  modules().push_back(module);
  return modules().size() - 1;
}

const std::vector<ModuleInstall>& installedModules() { return modules(); }
