#include "physics/contact_events.h"

#include "engine/error.h"
#include "engine/native_guard.h"
#include "physics/box2d_module.h"
#include "host/script_errors.h"
#include "physics/physics_names.h"
#include "physics/physics_world.h"

struct contact_ref {
  b2Contact* contact;
  uint64_t epoch;
};

namespace {

// Physics runs on the script thread; each thread keeps its own epochs.
thread_local uint64_t open_epoch = 0;
thread_local uint64_t last_epoch = 0;

}  // namespace

contact_epoch::contact_epoch() : outer_(open_epoch) { open_epoch = ++last_epoch; }
contact_epoch::~contact_epoch() { open_epoch = outer_; }

nolvek_value newContactObject(nolvek_vm* vm, b2Contact* contact) {
  Box2dModule* group = Box2dModule::of(vm);
  if (!group || !contact) return nolvek::make_null();
  auto* ref = new contact_ref{contact, open_epoch};
  nolvek_value object = group->newInstance(Box2dModule::contact_slot, ref);
  if (nolvek::native_data(object) != ref) {
    delete ref;
    return nolvek::make_null();
  }
  return object;
}

b2Contact* liveContact(const contact_ref* ref) {
  if (!ref || open_epoch == 0 || ref->epoch != open_epoch) return nullptr;
  return ref->contact;
}

void finalizeContact(nolvek_vm*, nolvek_value object) {
  delete nolvek::native_data_ptr<contact_ref>(object);
  nolvek::put_native_data(object, nullptr);
}

void ScriptContactListener::BeginContact(b2Contact* contact) { deliver(physics_names::kOnBeginContact, contact); }
void ScriptContactListener::EndContact(b2Contact* contact) { deliver(physics_names::kOnEndContact, contact); }

void ScriptContactListener::deliver(const char* event, b2Contact* contact) {
  nolvek_vm* vm = owner_.vm;
  if (!owner_.object) return;
  // Nothing thrown may cross the library, which would stay locked: memory
  // running out is reported as a handler's error is.
  try {
    nlv::guarded(*vm, [&] {
      nolvek_value fn = nolvek::fetch_prop_by_name(vm, owner_.object, event);
      if (!fn || !nolvek::value_is_function(fn)) return;
      // Making the contact object may move the handler and the world.
      nolvek::pinned handler(vm);
      handler.set(fn);
      contact_epoch open;
      nolvek_value argv[2] = {0, newContactObject(vm, contact)};
      argv[0] = owner_.object;
      nolvek::call_function(vm, argv[0], handler.get(), argv, 2);
    });
  } catch (const nlv::error_event&) {
    reportScriptError(*vm);
  }
}
