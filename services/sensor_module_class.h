#pragma once
// Defines a native class of a device module group (sensor, media) in the
// group's VM: the class goes into the group's slot, and its record is
// remembered with its kind, so members read native objects only from
// instances of their own class.
#include <cstddef>

#include "engine/nolvek_api.h"
#include "services/data_records.h"

class ModuleGroup;

void define_group_class(ModuleGroup& group, size_t slot, const nolvek_class_def& def, data_kind kind);
