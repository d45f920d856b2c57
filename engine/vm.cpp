// Making and ending a VM, its reference count, its thread and its registers.
#include "engine/vm.h"

#include <cstring>
#include <new>

#include "engine/builtin_classes.h"
#include "engine/global_cache.h"
#include "engine/object.h"
#include "engine/objects.h"
#include "engine/stream.h"

namespace nlv {

namespace {

thread_local VM* current_vm = nullptr;


// The global object: a plain Object without class or members.
value make_global_object(VM& vm) {
  value obj = vm.allocate(sizeof(object_object));
  auto* o = object_at<object_object>(obj);
  o->record = &object_dispatch;
  o->cls = undefined_value;
  o->members = chain_end_of(vm);
  return obj;
}

void link_scope(VM& vm, scope& s, value ns, value second) {
  s.vm = &vm;
  s.ns = ns;
  s.second = second;
  s.next = vm.scopes;
  vm.scopes = &s;
}

}  // namespace

VM::VM(uint32_t permissions, size_t heap_size, size_t increment, size_t stack_cells)
    : loader(), vm_state() {
  heap_increment = increment;
  flags = permissions;
  pinned_ring.next = pinned_ring.prev = &pinned_ring;
  try {
    other_space = create_space(heap_size);
    current_space = other_space ? create_space(heap_size) : nullptr;
    if (!current_space) throw not_enough_memory_error{heap_size};
    size_t cells = stack_cells ? stack_cells : 1;
    if (cells > SIZE_MAX / sizeof(value) - 1) throw not_enough_memory_error{SIZE_MAX};
    // One cell past the end reads as a frame of no kind (frame_kind_at), so
    // that a return tests the innermost frame's kind without first testing
    // that there is a frame.
    stack_base = static_cast<value*>(alloc_plain_block((cells + 1) * sizeof(value)));
    if (!stack_base) throw not_enough_memory_error{cells * sizeof(value)};
    stack_end = stack_base + cells;
    *stack_end = value{};
    sp = fp = stack_end;

    reset_chain_end(*this);
    value global = make_global_object(*this);
    link_scope(*this, root_scope_rec, global, undefined_value);
    link_scope(*this, global_scope_rec, global, global);
    current_ns = global;
    run_vm_setup(*this, setup_global_constants, setup_global_constants);

    sp = fp = stack_end;
    registers[0] = undefined_value;
    register_count = 1;
    environment = undefined_value;
    current_ns = undefined_value;
    current_code = value{};
    run_vm_setup(*this, setup_object_and_class, vm_setup_step(setup_global_functions - 1));
    input = output = error = &null_stream();
    run_vm_setup(*this, setup_global_functions, setup_compiler_functions);
  } catch (...) {
    // Objects made before the failure (the standard streams) own native
    // data: their finalizers run as when a finished VM goes.
    if (current_space) finalize_live_natives();
    free_heap();
    throw;
  }
  marker = vm_ready_marker;
  if (!current_vm) current_vm = this;
}

VM::~VM() {
  tool::auto_lock hold(lock_);
  if (current_vm == this) current_vm = nullptr;
  if (compiler_ptr) {
    if (vm_setup_routine free_compiler = vm_compiler_release_entry()) free_compiler(*this);
    compiler_ptr = nullptr;
  }
  release_standard_streams();
  if (current_space) finalize_live_natives();
  while (pinned_ring.next != &pinned_ring) unpin(pinned_ring.next);
  free_heap();
}

// Frees the spaces, the stack, the run-time records and the scope records
// the VM owns (the two embedded ones excepted).
void VM::free_heap() {
  free_block(this, current_space);
  free_block(this, other_space);
  current_space = other_space = nullptr;
  free_block(this, stack_base);
  stack_base = stack_end = sp = fp = nullptr;
  while (runtime_records) {
    dispatch* next = runtime_records->next_native;
    free_block(this, runtime_records);
    runtime_records = next;
  }
  scope* s = scopes;
  scopes = nullptr;
  while (s) {
    scope* next = s->next;
    if (s != &global_scope_rec && s != &root_scope_rec) free_block(this, s);
    s = next;
  }
}

// The host may have put one stream into several slots: each is closed once.
void VM::release_standard_streams() {
  stream* streams[] = {input, output, error};
  input = output = error = nullptr;
  for (int i = 0; i < 3; ++i) {
    bool seen = false;
    for (int k = 0; k < i; ++k) seen |= streams[k] == streams[i];
    if (streams[i] && !seen) streams[i]->close_and_release();
  }
}

void VM::release() {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

VM* VM::current() { return current_vm; }

bool VM::run_task(task& t) {
  if (current_vm != this) return false;
  t.run();
  return true;
}

void VM::set_result_register(int i, value v) {
  if (i < 0 || i >= result_register_count) return;
  for (int k = register_count; k < i; ++k) registers[k] = undefined_value;
  registers[i] = v;
  register_count = i + 1;
}

dispatch* VM::make_runtime_record(const char* name, size_t extra) {
  size_t length = std::strlen(name) + 1;
  extra = (extra + 7) & ~size_t(7);
  auto* record = static_cast<dispatch*>(alloc_block(sizeof(dispatch) + extra + length));
  *record = cobject_dispatch;
  char* stored = reinterpret_cast<char*>(record + 1) + extra;
  std::memcpy(stored, name, length);
  record->name = stored;
  record->base = record;
  record->next_native = runtime_records;
  runtime_records = record;
  return record;
}

void VM::write_error_text(const char* text) {
  if (error) error->put_str(text);
}

namespace_guard::namespace_guard(VM& owner, value target) : scope() {
  vm = &owner;
  ns = owner.global_scope_rec.ns;
  second = owner.current_ns;
  owner.global_scope_rec.ns = target;
  owner.current_ns = target;
  next = owner.global_scope_rec.next;
  owner.global_scope_rec.next = this;
}

namespace_guard::~namespace_guard() {
  vm->global_scope_rec.ns = ns;
  vm->current_ns = second;
  for (scope** link = &vm->scopes; *link; link = &(*link)->next) {
    if (*link == this) {
      *link = next;
      break;
    }
  }
}

}  // namespace nlv
