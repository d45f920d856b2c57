#pragma once
// Module groups: one holder per VM for the class values of one native
// module's script classes, pinned so the collector keeps them, through which
// binding code makes script objects and tests instances. Each module owns
// its group class and its class list (an X-macro in its own folder that
// gives the slot enum and the fill table); this file knows none of them.
//
// A module is installed explicitly (its install function, called by the
// program's list of installers or by a test), which numbers its group kind.
// A VM keeps its groups by kind (nlv::vm_state::module_groups), so a native
// reaches its group with one indexed read and no lock.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/nolvek_api.h"
#include "engine/roots.h"
#include "engine/value.h"
#include "engine/vm.h"

class ModuleGroup {
 public:
  // The kind of a group whose module is not installed: no VM holds it.
  static constexpr size_t no_kind = nlv::vm_module_group_count;

  // Enters the VM's table under the kind (the newest group of a kind wins).
  ModuleGroup(nlv::VM* vm, size_t kind);
  virtual ~ModuleGroup();
  ModuleGroup(const ModuleGroup&) = delete;
  ModuleGroup& operator=(const ModuleGroup&) = delete;

  nlv::VM* vm() const { return vm_; }
  // The class value of a slot, or no value when the slot is empty.
  nlv::value classAt(size_t slot) const;
  // Pins a class value into the slot.
  void setClass(size_t slot, nlv::value cls);
  // Registers the class description under ns (0: the global namespace) and
  // pins it into the slot; answers the class value.
  nolvek_value define(size_t slot, const nolvek_class_def& def, nolvek_value ns);
  size_t slotCount() const { return slots_.size(); }

  // The VM's group of the kind, or null.
  static ModuleGroup* in(const nlv::VM* vm, size_t kind) {
    return kind < no_kind && vm ? static_cast<ModuleGroup*>(vm->module_groups[kind]) : nullptr;
  }

 protected:
  // True for instances of the slot's class and of classes derived from it;
  // false for every other value and for an empty slot.
  bool instanceIn(nolvek_value v, size_t slot) const;
  // A new instance of the slot's class holding the native pointer, or
  // undefined when the slot is empty.
  nolvek_value makeIn(size_t slot, void* native) const;

 private:
  nlv::VM* vm_;
  size_t kind_;
  std::vector<std::unique_ptr<nlv::pinned>> slots_;
};

// A group class's own access by kind: `static Group* of(vm)` through the
// kind its installer numbered.
template <class Group>
class ModuleGroupOf : public ModuleGroup {
 public:
  explicit ModuleGroupOf(nlv::VM* vm) : ModuleGroup(vm, kind) {}
  // The group made for the VM, or null (also before the module is installed).
  static Group* of(const nlv::VM* vm) { return static_cast<Group*>(in(vm, kind)); }
  static inline size_t kind = no_kind;
};

// One installed module: how an application gets its group.
struct ModuleInstall {
  // The word of a manifest's "uses" line that gives an application the
  // group; null: every application gets it.
  const char16_t* uses;
  // Makes the VM's group and fills it; quorvinClass is the class "Quorvin"
  // of an application (undefined elsewhere) for the modules whose classes
  // live inside it.
  std::unique_ptr<ModuleGroup> (*make)(nlv::VM& vm, nlv::value quorvinClass);
};

// Installs a module once and numbers its kind (the second call answers the
// first's number). Installers run before the first VM is made.
size_t installModule(const ModuleInstall& module);
// The installed modules, in the order their groups are made.
const std::vector<ModuleInstall>& installedModules();

// The install function of a group class: numbers Group's kind once.
template <class Group>
void installGroup(const char16_t* uses, std::unique_ptr<ModuleGroup> (*make)(nlv::VM&, nlv::value)) {
  if (Group::kind == ModuleGroup::no_kind) Group::kind = installModule({uses, make});
}
