// The class registry: every class slot is a collector root, the set-up steps
// run in their fixed order, and native class records name their objects' type.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/builtin_classes.h"
#include "engine/value_text.h"
#include "engine/symbol.h"
#include "tests/engine/heap_fixture.h"

namespace qvtest {

using namespace nlv;

namespace {

// Pairs a slot's printable name with a pointer to member, so that the tests can loop over the
// slots of any VM.
struct class_slot {
  const char* name;
  value vm_state::*slot;
};

// Turns each entry of the slot list into a table row: array becomes {"array",
// &vm_state::array_class}. The table therefore follows the order of the list.
#define QV_TEST_CLASS_SLOT(name) {#name, &vm_state::name##_class},
const class_slot class_slots[] = {QV_BUILTIN_CLASS_SLOTS(QV_TEST_CLASS_SLOT)};
#undef QV_TEST_CLASS_SLOT

struct BuiltinRegistry : qvtest::vm_test {};

TEST_F(BuiltinRegistry, EveryClassSlotKeepsItsOwnClassThroughCollections) {
  make_vm(1 << 16, 0);
  // A distinct object per slot: a cell whose length is the slot's number.
  for (size_t i = 0; i < std::size(class_slots); ++i)
    vm->*class_slots[i].slot = qvtest::make_cell(*vm, int(i) + 1);
  // The second round starts from the values the first one left in the slots, so a slot that was
  // not updated correctly would show.
  for (int round = 0; round < 2; ++round) {
    vm->collect_garbage();
    for (size_t i = 0; i < std::size(class_slots); ++i) {
      SCOPED_TRACE(class_slots[i].name);
      value v = vm->*class_slots[i].slot;
      // An assertion, because the next checks read through the value and must not follow one
      // outside the current space.
      ASSERT_TRUE(qvtest::in_space(vm->current_space, v));
      EXPECT_EQ(record_of(v), &qvtest::cell_dispatch);
      // The length tells whose object this is: the array slot, at index 2, must still hold the
      // cell of length 3.
      EXPECT_EQ(object_at<tuple_object>(v)->count, int(i) + 1);
    }
  }
}

TEST_F(BuiltinRegistry, TheClassSlotsAreTheCollectorsRootOrderThenTheSpareSlot) {
  std::vector<std::string> names;
  for (const class_slot& s : class_slots) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"object", "class", "array", "function", "property",
                                             "symbol", "string", "error", "integer", "float",
                                             "bytes", "spare"}));
}

// Every step logs its own number, so the order the VM runs them is visible.
std::vector<int>& step_log() {
  // The log is shared by the whole process, so a test has to clear it before use.
  static std::vector<int> log;
  return log;
}

// The step number is a template argument because a set-up routine receives only the VM; each step
// thus gets a function of its own.
template <int step>
void log_step(VM&) {
  step_log().push_back(step);
}

// Expands the sequence 0, 1, 2 to {log_step<0>, log_step<1>, log_step<2>}, so a routine's index is
// the number it logs.
template <int... steps>
constexpr std::array<vm_setup_routine, sizeof...(steps)> logging_routines(
    std::integer_sequence<int, steps...>) {
  return {log_step<steps>...};
}

// The step list takes one macro for plain steps and another for those with a record type. Both
// yield just the name, so step_names can be indexed by step number.
#define QV_TEST_STEP_NAME(name) #name,
#define QV_TEST_RECORD_STEP_NAME(name, type) #name,
const char* const step_names[] = {
    QV_BUILTIN_SETUP_STEPS(QV_TEST_STEP_NAME, QV_TEST_RECORD_STEP_NAME)};
#undef QV_TEST_STEP_NAME
#undef QV_TEST_RECORD_STEP_NAME

// The set-up entries are not tied to one VM, so they are saved, replaced while the constructor
// runs, and put back straight after; otherwise later VMs in this process would only log. The VM
// made here has run none of the real steps.
TEST_F(BuiltinRegistry, ANewVmRunsEverySetUpStepOnceInTheFixedOrder) {
  constexpr auto routines = logging_routines(std::make_integer_sequence<int, setup_step_count>());
  std::array<vm_setup_routine, setup_step_count> saved;
  for (int i = 0; i < setup_step_count; ++i) {
    saved[i] = vm_setup_entry(vm_setup_step(i));
    vm_setup_entry(vm_setup_step(i)) = routines[i];
  }
  step_log().clear();
  vm = new VM(vm_allow_compiler, 1 << 16, 0, 1024);
  for (int i = 0; i < setup_step_count; ++i) vm_setup_entry(vm_setup_step(i)) = saved[i];

  std::vector<std::string> ran;
  for (int step : step_log()) ran.push_back(step_names[step]);
  // Comparing the whole list catches a missing, repeated or misplaced step.
  EXPECT_EQ(ran, (std::vector<std::string>{
                     "global_constants", "object_and_class", "type", "function_and_property",
                     "array", "symbol", "string", "integer", "bytes", "float", "internal_types",
                     "error", "stream", "regexp", "date", "xml_scanner", "system",
                     "global_functions", "math", "compiler", "compiler_functions"}));
}

// Two records are named "Date", but only the first is installed as the VM's date record. The
// look-alike must answer the symbol found from its own name, as Gauge does.
TEST_F(BuiltinRegistry, TypeofADateNamesDateAndOtherNativeObjectsTheirRecord) {
  make_vm(1 << 16, 0);
  dispatch* date = vm->make_runtime_record("Date");
  vm->record(vm_record::date) = date;
  dispatch* look_alike = vm->make_runtime_record("Date");
  dispatch* other = vm->make_runtime_record("Gauge");
  EXPECT_EQ(type_of(*vm, vm->make_native_object(date)), symbol_value(sym_date));
  EXPECT_EQ(type_of(*vm, vm->make_native_object(look_alike)), symbol_value_of("Date"));
  EXPECT_EQ(type_of(*vm, vm->make_native_object(other)), symbol_value_of("Gauge"));
}

}  // namespace

}  // namespace qvtest
