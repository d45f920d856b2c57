#pragma once
// Contacts as scripts see them. The library reports a contact's beginning
// and end from inside a step (and its end from inside a body's teardown);
// the world's listener turns each into the world object's
// "onBeginContact" or "onEndContact" call with a new b2Contact object. No
// script error ever leaves a handler towards the library: it is reported
// as for any call the host makes, and the step goes on.
//
// A b2Contact object is good only during the handler call that made it
// (directly or through getNext): the library frees contacts on its own
// afterwards and tells nobody. Each delivery opens a new epoch; an object
// holds its contact with the epoch it was made in and reads as holding no
// contact once that epoch has closed.
#include "engine/nolvek.h"
#include "physics/box2d_compat.h"

class WorldEx;

class ScriptContactListener final : public b2ContactListener {
 public:
  explicit ScriptContactListener(WorldEx& owner) : owner_(owner) {}
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

 private:
  void deliver(const char* event, b2Contact* contact);
  WorldEx& owner_;
};

// What a b2Contact object holds: its contact and the epoch it was made in.
struct contact_ref;

// A new b2Contact object of the VM's group holding the contact for the
// epoch now open; null when the group has no contact class.
nolvek_value newContactObject(nolvek_vm* vm, b2Contact* contact);
// The contact that what a b2Contact object holds may still reach, or null
// (also for an object holding nothing: a null ref).
b2Contact* liveContact(const contact_ref* ref);
// The b2Contact class's finalizer: frees what the object holds.
void finalizeContact(nolvek_vm* vm, nolvek_value object);

// Opens an epoch for the extent of a handler call.
class contact_epoch {
 public:
  contact_epoch();
  ~contact_epoch();
  contact_epoch(const contact_epoch&) = delete;
  contact_epoch& operator=(const contact_epoch&) = delete;

 private:
  uint64_t outer_;
};
