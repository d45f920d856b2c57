#pragma once
// Defines a native class of a device module group (sensor, media) in the
// group's VM: the class goes into the group's slot, and its record is
// remembered with its kind, so members read native objects only from
// instances of their own class.
#include <cstddef>

#include "engine/nolvek_api.h"
#include "services/data_records.h"

#include <memory>

#include "host/module_groups.h"

void define_group_class(ModuleGroup& group, size_t slot, const nolvek_class_def& def, data_kind kind);

// One line of a device group's fill table.
struct device_class {
  const nolvek_class_def* def;
  data_kind kind;
};

// A new group of the VM with its classes defined in slot order.
template <class Group, size_t N>
std::unique_ptr<ModuleGroup> make_device_group(nlv::VM& vm, const device_class (&classes)[N]) {
  static_assert(N == Group::slot_count);
  auto group = std::make_unique<Group>(&vm);
  for (size_t slot = 0; slot < N; ++slot) define_group_class(*group, slot, *classes[slot].def, classes[slot].kind);
  return group;
}
