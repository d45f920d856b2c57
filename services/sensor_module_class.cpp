/*
 * Registers a native class in the group's VM, then stores it in its slot and records its kind for
 * later receiver checks.
 */
#include "services/sensor_module_class.h"

#include "engine/native_class.h"
#include "engine/nolvek.h"
#include "engine/vm.h"
#include "host/module_groups.h"

void define_group_class(ModuleGroup& group, size_t slot, const nolvek_class_def& def, data_kind kind) {
  nolvek_value cls = nolvek::register_class(group.vm(), &def, 0);
  group.setClass(slot, nlv::value{cls});
  remember_data_record(nlv::type_object_record(*group.vm(), nlv::value{cls}), kind);
}
