// The steps that fill a new VM with its built-in classes and globals, in the
// order the VM constructor runs them. The libraries above the engine (the
// runtime library, the compiler, the device services) install their
// routines here before the first VM is made; an empty entry is skipped, so a
// VM builds and runs with only the engine's own entries. The steps and their
// order come from the class registry (engine/builtin_registry.h).
#pragma once

#include "engine/builtin_registry.h"
#include "engine/value.h"

namespace nlv {

using vm_setup_routine = void (*)(VM& vm);

// The table, indexed by step. Installing is not synchronised: do it at start-up.
vm_setup_routine& vm_setup_entry(vm_setup_step step);

// Frees the compiler of a VM made with the compiler permission; installed
// with the compiler step, run by the VM's destructor.
vm_setup_routine& vm_compiler_release_entry();

// Runs the installed steps first..last (inclusive) in order; the compiler
// steps only for a VM with the compiler permission.
void run_vm_setup(VM& vm, vm_setup_step first, vm_setup_step last);

// The System class until the device services install theirs: a class with
// no members.
void register_empty_system_class(VM& vm);

// undefined, nothing, true and false as members of the global object.
void define_global_constants(VM& vm);

// Object and Class with only their constructor `this` (no arguments,
// answers the receiver), until the runtime library installs the full ones.
void register_plain_object_and_class(VM& vm);

}  // namespace nlv
