#include "host/script_errors.h"

#include "engine/error.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/struct.h"
#include "engine/vm.h"

void printScriptError(nlv::VM& vm) {
  nlv::stream* err = vm.error;
  if (!err) return;
  nlv::value thrown = vm.registers[0];
  if (nlv::value_is_type(thrown, &nlv::error_dispatch)) {
    err->put_value(vm, nlv::structure_field(thrown, 0));
    err->put_str(": ");
    err->put_value(vm, nlv::structure_field(thrown, 1));
    err->put('\n');
    err->put_value(vm, nlv::structure_field(thrown, 2));
  } else {
    err->put_value(vm, thrown);
    err->put('\n');
  }
}

void reportScriptError(nlv::VM& vm) {
  nlv::value thrown = vm.registers[0];
  nlv::value handler = nlv::undefined_value;
  nlv::protect2 keep(vm, &thrown, &handler);
  bool found = false;
  try {
    found = nlv::get_property(vm, vm.global_object(), vm.symbol("onError"), &handler) &&
            nlv::value_is_type(handler, &nlv::function_dispatch);
  } catch (const nlv::error_event&) {
    found = false;
  }
  if (!found) {
    vm.registers[0] = thrown;
    printScriptError(vm);
    return;
  }
  try {
    vm.call_with_argv(nlv::null_value, handler, 1, &thrown);
  } catch (const nlv::error_event&) {
    printScriptError(vm);
  }
}
