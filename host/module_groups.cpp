#include "host/module_groups.h"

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
