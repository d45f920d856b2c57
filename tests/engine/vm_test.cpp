/*
 * Checks the life of a VM, from the state its constructor leaves to what its destructor releases,
 * and then its registers, stack and namespace scopes. The construction tests call make_vm
 * themselves because size and permissions differ, while the register tests get one small VM from
 * SetUp. A test that deletes the VM itself sets vm to null or to a new one, so the fixture is not
 * left with a dead pointer. The setup entries and the null stream are shared between VMs, so a
 * test that changes the entries has to restore them.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "engine/builtin_classes.h"
#include "engine/frame.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "engine/symbol.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "tests/engine/heap_fixture.h"

namespace qvtest {

using namespace nlv;

namespace {

struct VmConstruction : qvtest::vm_test {};

TEST_F(VmConstruction, ANewVmIsReadyWithItsScopesAndRegisters) {
  // The arguments are the size of each of the two heap spaces, the permission flags and the number
  // of stack cells, as the checks below read them back.
  make_vm(1 << 16, 0, 256);
  EXPECT_TRUE(vm->is_ready());
  // Lookup starts at the global scope and goes on to the root scope, which ends the chain.
  EXPECT_EQ(vm->scopes, &vm->global_scope());
  EXPECT_EQ(vm->global_scope().next, &vm->root_scope());
  EXPECT_EQ(vm->root_scope().next, nullptr);
  value global = vm->global_object();
  EXPECT_TRUE(is_object(global));
  EXPECT_EQ(vm->root_scope().second, undefined_value);
  EXPECT_EQ(vm->global_scope().ns, global);
  EXPECT_EQ(vm->global_scope().second, global);
  EXPECT_EQ(vm->current_ns, undefined_value);
  // An undefined current_ns means that no namespace was chosen, and the global object stands in
  // for it.
  EXPECT_EQ(vm->current_namespace(), global);
  // The stack grows down from stack_end, so an empty stack has its pointer there.
  EXPECT_EQ(vm->sp, vm->stack_end);
  EXPECT_EQ(vm->fp, vm->stack_end);
  EXPECT_EQ(vm->stack_end - vm->stack_base, 256);
  // With no frame, a return reads the cell past the end as the kind of none.
  EXPECT_EQ(frame_kind_at(vm->stack_end), nullptr);
  EXPECT_EQ(vm->register_count, 1);
  EXPECT_EQ(vm->registers[0], undefined_value);
  EXPECT_EQ(vm->environment, undefined_value);
  EXPECT_FALSE(value_is_set(vm->current_code));
  EXPECT_EQ(vm->current_space->size(), size_t(1 << 16));
  EXPECT_EQ(vm->other_space->size(), size_t(1 << 16));
}

TEST_F(VmConstruction, AVmWithoutTheCompilerPermissionHasNoCompiler) {
  make_vm(4096, 0);
  EXPECT_EQ(vm->compiler_ptr, nullptr);
  EXPECT_EQ(vm->flags, 0u);
}

// The setup entries are plain functions and can capture nothing, so they share their log through
// this function.
std::vector<const char*>& setup_log() {
  static std::vector<const char*> log;
  return log;
}
void log_constants(VM& vm) {
  // The registers are reset after this step.
  vm.registers[0] = int_value(9);
  setup_log().push_back("constants");
}
void log_array(VM&) { setup_log().push_back("array"); }
void log_error(VM&) { setup_log().push_back("error"); }
void log_compiler(VM&) { setup_log().push_back("compiler"); }

TEST_F(VmConstruction, TheSetupStepsRunInTheirOrder) {
  // The entries are process-wide: later tests in this process need the real ones back.
  const vm_setup_step steps[] = {setup_error, setup_array, setup_global_constants, setup_compiler};
  auto saved_entries = std::array{vm_setup_entry(steps[0]), vm_setup_entry(steps[1]),
                                  vm_setup_entry(steps[2]), vm_setup_entry(steps[3])};
  setup_log().clear();
  // Installed in another order than the expected one, so the log shows the order the constructor
  // follows, not the order of assignment.
  vm_setup_entry(setup_error) = log_error;
  vm_setup_entry(setup_array) = log_array;
  vm_setup_entry(setup_global_constants) = log_constants;
  vm_setup_entry(setup_compiler) = log_compiler;
  // Without permissions the compiler step is left out, so the log has three entries. The VM made
  // below with all permissions adds the fourth.
  make_vm(4096, 0);
  EXPECT_EQ(setup_log(), (std::vector<const char*>{"constants", "array", "error"}));
  // log_constants left 9 here, so undefined shows that the reset comes after that step.
  EXPECT_EQ(vm->registers[0], undefined_value);
  delete vm;
  setup_log().clear();
  vm = new VM(vm_allow_all, 4096, 0, 64);
  EXPECT_EQ(setup_log(), (std::vector<const char*>{"constants", "array", "error", "compiler"}));
  for (size_t i = 0; i < saved_entries.size(); ++i) vm_setup_entry(steps[i]) = saved_entries[i];
}

TEST_F(VmConstruction, TheSystemClassStandsInUntilTheServicesProvideIt) {
  make_vm(4096, 0);
  ASSERT_NE(vm->record(vm_record::system), nullptr);
  EXPECT_STREQ(vm->record(vm_record::system)->name, "System");
  // The record is its own base, which marks it as the start of a family and not as a variant of
  // another record.
  EXPECT_EQ(vm->record(vm_record::system)->base, vm->record(vm_record::system));
  EXPECT_EQ(vm->runtime_records, vm->record(vm_record::system));
}

TEST_F(VmConstruction, TheGlobalConstantsAndObjectClassesAreDefined) {
  make_vm(1 << 16, 0);
  const struct {
    const char* name;
    value v;
  } constants[] = {{"undefined", undefined_value},
                   // nothing is never kept in a container: it is stored as undefined
                   {"nothing", undefined_value},
                   {"true", true_value},
                   {"false", false_value}};
  for (const auto& c : constants) {
    value member = find_property(*vm, vm->global_object(), symbol_value_of(c.name));
    ASSERT_TRUE(value_is_set(member)) << c.name;
    EXPECT_EQ(member_value(member), c.v) << c.name;
  }
  // Preset to a value neither lookup should give, so that a lookup which wrote nothing would fail
  // the comparisons.
  value object = null_value, cls = null_value;
  ASSERT_TRUE(get_variable(*vm, symbol_value_of("Object"), &object));
  ASSERT_TRUE(get_variable(*vm, symbol_value_of("Class"), &cls));
  EXPECT_EQ(object, vm->object_class);
  EXPECT_EQ(cls, vm->class_class);
  EXPECT_EQ(class_of(object)->name, symbol_value_of("Object"));
  EXPECT_EQ(class_of(cls)->name, symbol_value_of("Class"));
  // Both survive a collection through the VM's class slots.
  vm->collect_garbage();
  // Looked up again because the collection may have moved the class, leaving the earlier local
  // stale. The variable and the VM's slot must agree on the new place.
  ASSERT_TRUE(get_variable(*vm, symbol_value_of("Object"), &object));
  EXPECT_EQ(object, vm->object_class);
}

TEST_F(VmConstruction, RunTimeRecordsCopyTheNativeObjectRecord) {
  make_vm(4096, 0);
  dispatch* a = vm->make_runtime_record("Alpha");
  dispatch* b = vm->make_runtime_record("Beta");
  EXPECT_STREQ(a->name, "Alpha");
  EXPECT_EQ(a->base, a);
  EXPECT_EQ(a->size, cobject_dispatch.size);
  // New records go to the front of the list, so Beta leads and links to Alpha through next_native.
  EXPECT_EQ(vm->runtime_records, b);
  EXPECT_EQ(b->next_native, a);
}

TEST_F(VmConstruction, TheFirstVmOfAThreadIsItsCurrentOne) {
  make_vm(4096, 0);
  ASSERT_EQ(VM::current(), vm);
  {
    // A second VM on the same thread neither takes over as the current one nor clears it when it
    // ends.
    VM second(0, 4096, 0, 64);
    EXPECT_EQ(VM::current(), vm);
  }
  EXPECT_EQ(VM::current(), vm);
  // Starts as the VM, so that null afterwards can only have come from the other thread.
  VM* seen = vm;
  std::thread([&] { seen = VM::current(); }).join();
  EXPECT_EQ(seen, nullptr);
  delete vm;
  vm = nullptr;
  EXPECT_EQ(VM::current(), nullptr);
}

struct counting_task : task {
  void run() override { ++runs; }
  int runs = 0;
};

TEST_F(VmConstruction, ATaskRunsOnlyOnTheVmsOwnThread) {
  make_vm(4096, 0);
  counting_task t;
  EXPECT_TRUE(vm->run_task(t));
  // Starts as true, so false shows that the call answered. The count of 1 below shows that the
  // refused task was not run either.
  bool answer = true;
  std::thread([&] { answer = vm->run_task(t); }).join();
  EXPECT_FALSE(answer);
  EXPECT_EQ(t.runs, 1);
}

TEST_F(VmConstruction, ReleasingTheLastReferenceEndsTheVm) {
  // Kept out of the fixture's vm, since the last release deletes it. A new VM starts with no
  // references, so two add_ref calls need two releases.
  VM* counted = new VM(0, 4096, 0, 64);
  counted->add_ref();
  counted->add_ref();
  counted->release();
  EXPECT_TRUE(counted->is_ready());
  counted->release();  // deleted; the sanitizer build sees any leak
}

TEST_F(VmConstruction, EndingAVmEmptiesTheHoldersStillPinned) {
  make_vm(4096, 0);
  // Outlives the VM on purpose. Ending the VM has to unpin and empty the holder, or the holder's
  // destructor would later reach into freed memory.
  pinned holder(vm, make_cell(*vm, 1));
  delete vm;
  vm = nullptr;
  EXPECT_FALSE(holder.is_pinned());
  EXPECT_FALSE(value_is_set(holder.get()));
}

TEST_F(VmConstruction, NewVmsShareTheNullStreamUntilTheHostSetsTheirs) {
  make_vm(4096, 0);
  ASSERT_NE(vm->output, nullptr);
  EXPECT_EQ(vm->input, vm->output);
  EXPECT_EQ(vm->error, vm->output);
  // The null stream is at its end when read and refuses what is written.
  EXPECT_EQ(vm->input->get(), -1);
  EXPECT_FALSE(vm->output->put('x'));
  VM second(0, 4096, 0, 64);
  EXPECT_EQ(second.output, vm->output);
}

// A stream that deletes itself when closed, counting how often that happens.
struct owned_stream : stream {
  explicit owned_stream(int& deletions) : deletions(deletions) {}
  ~owned_stream() override { ++deletions; }
  bool close() override { return true; }
  bool delete_on_close() override { return true; }
  int& deletions;
};

TEST_F(VmConstruction, EndingAVmReleasesEachStandardStreamOnce) {
  int deletions = 0;
  make_vm(4096, 0);
  vm->input = new owned_stream(deletions);
  // Output and error share one stream, so three slots hold two objects. Releasing slot by slot
  // would delete the shared one twice; the expected count is 2.
  vm->output = vm->error = new owned_stream(deletions);
  delete vm;
  vm = nullptr;
  EXPECT_EQ(deletions, 2);
}

struct VmRegisters : qvtest::vm_test {
  void SetUp() override {
    qvtest::vm_test::SetUp();
    // The 64 stack cells are what the stack test below counts against: 64 fit, 65 do not.
    make_vm(1 << 14, 0, 64);
  }
};

// A register left over from an earlier call must not come back as a root
// once a higher register raises the count over it.
TEST_F(VmRegisters, RaisingTheCountFillsSkippedRegistersWithUndefined) {
  vm->set_result_register(5, make_cell(*vm, 1));
  vm->register_count = 1;
  vm->collect_garbage();  // register 5 is stale now
  vm->set_result_register(7, int_value(7));
  // The count is one more than the highest register set: 7 gives 8, and 2 gives 3 further down.
  EXPECT_EQ(vm->register_count, 8);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(vm->registers[i], undefined_value) << i;
  vm->collect_garbage();
  vm->set_result_register(2, int_value(2));
  EXPECT_EQ(vm->register_count, 3);
  // Lowering the count leaves the contents of higher registers alone; they merely stop being
  // results.
  EXPECT_EQ(vm->registers[7], int_value(7));
}

TEST_F(VmRegisters, TheStackChecksRaiseStackOverflow) {
  EXPECT_NO_THROW(vm->check_stack(64));
  int code = 0;
  try {
    vm->check_stack(65);
  } catch (const error_event& e) {
    code = e.code;
  }
  EXPECT_EQ(code, error_stack_overflow);
  for (int i = 0; i < 64; ++i) vm->push_checked(int_value(i));
  code = 0;
  try {
    vm->push_checked(int_value(64));
  } catch (const error_event& e) {
    code = e.code;
  }
  EXPECT_EQ(code, error_stack_overflow);
  // The refused push changed nothing, so the last value that fitted is still on top. Cells are
  // counted from the top, which puts the first value pushed, 0, at 63.
  EXPECT_EQ(vm->stack_top(), int_value(63));
  EXPECT_EQ(vm->stack_cell(63), int_value(0));
  vm->drop(64);
  EXPECT_EQ(vm->sp, vm->stack_end);
}

TEST_F(VmRegisters, ANamespaceGuardSwitchesBothNamespacesAndPutsThemBack) {
  value global = vm->global_object();
  value ns = make_cell(*vm, 1);
  // The stack keeps the cell alive through the collection below and holds its new address, which
  // the local ns does not.
  vm->push(ns);
  {
    namespace_guard guard(*vm, ns);
    EXPECT_EQ(vm->global_scope().ns, ns);
    EXPECT_EQ(vm->current_namespace(), ns);
    // The guard links itself in between the global and the root scope, so the namespace it
    // replaces stays within reach of lookups.
    EXPECT_EQ(vm->global_scope().next, &guard);
    EXPECT_EQ(guard.next, &vm->root_scope());
    vm->collect_garbage();
    global = vm->global_object();
    EXPECT_EQ(vm->global_scope().ns, vm->stack_top());
  }
  // The guard puts back the global object it saved. A collection ran in between, so the saved
  // value must have been updated with the rest to equal the one read after it.
  EXPECT_EQ(vm->global_scope().ns, global);
  EXPECT_EQ(vm->current_ns, undefined_value);
  EXPECT_EQ(vm->global_scope().next, &vm->root_scope());
  vm->drop(1);
}

}  // namespace

}  // namespace qvtest
