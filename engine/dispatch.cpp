// The hooks a type record falls back on when it has none of its own.
#include "engine/dispatch.h"

#include "engine/error.h"
#include "engine/objects.h"
#include "engine/vm.h"

namespace nlv {

bool default_get_property(VM&, value*, value, value*) { return false; }

bool default_set_property(VM&, value, value, value) { return false; }

value default_new_instance(VM& vm, value) { vm.throw_error(error_cannot_instantiate); }

void default_scan(VM&, value) {}

uint32_t default_hash(value v) { return uint32_t(reinterpret_cast<uintptr_t>(ptr_of(v))); }

value default_get_item(VM&, value, value) { return undefined_value; }

void default_set_item(VM&, value, value, value) {}

value copy_unchanged(VM&, value v) { return v; }

size_t size_of_immediate(value) { return 8; }

}  // namespace nlv
