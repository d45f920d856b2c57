// The native API's slots about the VM itself: making and releasing it, its
// standard streams, namespaces, the running native call's arguments and
// results, pinned values, its thread and the host's pointer.
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_api_slots.h"
#include "engine/registration.h"
#include "engine/resolve.h"
#include "engine/stream_native.h"
#include "engine/vm.h"

namespace nolvek {

namespace {

constexpr nlv::value v_of(value_t v) { return nlv::value{v}; }
constexpr size_t api_stack_cells = 0x8000;

// The callback of slot 66 as a task of the VM's runner.
class cb_thunk final : public nlv::task {
 public:
  cb_thunk(nolvek_vm* vm, nolvek_vm_callback callback, void* prm)
      : vm_(vm), callback_(callback), prm_(prm) {}
  void run() override { callback_(vm_, prm_); }

 private:
  nolvek_vm* vm_;
  nolvek_vm_callback callback_;
  void* prm_;
};

}  // namespace

nolvek_vm* create_vm(uint32_t features, uint32_t heap_size, uint32_t heap_increment) {
  auto* vm = new nlv::VM(features, heap_size, heap_increment, api_stack_cells);
  vm->add_ref();
  return vm;
}

void destroy_vm(nolvek_vm* vm) { vm->release(); }

void invoke_gc(nolvek_vm* vm) { vm->collect_garbage(); }

void set_std_streams(nolvek_vm* vm, nolvek_stream* in, nolvek_stream* out, nolvek_stream* err) {
  vm->release_standard_streams();
  vm->input = new nlv::xstream(in, true);
  vm->output = new nlv::xstream(out, true);
  vm->error = new nlv::xstream(err, true);
}

nolvek_vm* set_file_digests(nolvek_vm* vm, const nolvek_digest_list* digests) {
  vm->file_digests =
      reinterpret_cast<const tool::dictionary<tool::string, tool::string>*>(digests);
  return vm;
}

nolvek_vm* get_current_vm() { return nlv::VM::current(); }

value_t get_global_ns(nolvek_vm* vm) { return vm->global_object().bits; }

value_t get_current_ns(nolvek_vm* vm) { return vm->global_scope().ns.bits; }

void throw_error(nolvek_vm* vm, const char16_t* message) {
  nlv::record_native_error(*vm, message ? message : u"");
}

uint32_t get_arg_count(nolvek_vm* vm) { return vm->arg_count > 0 ? uint32_t(vm->arg_count) : 0; }

value_t get_arg_n(nolvek_vm* vm, uint32_t n) {
  if (n >= get_arg_count(vm)) return nlv::nothing_value.bits;
  return vm->arg_pointer[-(int(n) + 1)].bits;
}

bool get_value_by_path(nolvek_vm* vm, value_t* out, const char* path) {
  if (!out || !path) return false;
  nlv::value v = nlv::get_value_by_path(*vm, path);
  if (v == nlv::undefined_value) return false;
  *out = v.bits;
  return true;
}

void pin(nolvek_vm* vm, nolvek_pvalue* holder) { nlv::pin(holder, vm, nlv::value{}); }

void unpin(nolvek_pvalue* holder) { nlv::unpin(holder); }

value_t native_function_value(nolvek_vm*, nolvek_method_def* entry) {
  return nlv::native_method_value(reinterpret_cast<const nlv::native_method*>(entry)).bits;
}

value_t native_property_value(nolvek_vm*, nolvek_prop_def* entry) {
  return nlv::native_property_value(reinterpret_cast<const nlv::native_property*>(entry)).bits;
}

bool run_in_vm_thread(nolvek_vm* vm, nolvek_vm_callback callback, void* prm) {
  if (!callback) return false;
  cb_thunk task(vm, callback, prm);
  return vm->run_task(task);
}

// A native that stores its extra results from the last down to the first
// keeps them all: a store never lowers the count of results.
bool set_nth_retval(nolvek_vm* vm, int n, value_t v) {
  if (n < 0 || n >= nlv::result_register_count) return false;
  int32_t count = vm->register_count;
  vm->set_result_register(n, v_of(v));
  if (count > vm->register_count) vm->register_count = count;
  return true;
}

bool set_vm_user_data(nolvek_vm* vm, void* data) {
  if (!vm) return false;
  vm->user_data = data;
  return true;
}

void* get_vm_user_data(nolvek_vm* vm) { return vm ? vm->user_data : nullptr; }

}  // namespace nolvek
