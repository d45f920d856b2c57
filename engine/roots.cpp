// Pinned holders, protectors and collection callbacks: the roots that
// native code adds to the collector's.
#include "engine/roots.h"

#include "engine/vm.h"

namespace nlv {

// The insertion relies on a circular ring: head->next must point to a holder, which is the head
// itself while nothing is pinned. Unpinning comes before this VM's lock is taken, because the
// holder may sit in another VM's ring.
void pin(nolvek_pvalue* holder, VM* vm, value v) {
  unpin(holder);
  if (!vm) return;
  tool::auto_lock hold(vm->lock());
  nolvek_pvalue* head = &vm->pinned_ring;
  holder->next = head->next;
  holder->prev = head;
  head->next->prev = holder;
  head->next = holder;
  holder->value = v.bits;
  holder->vm = vm;
}

void unpin(nolvek_pvalue* holder) {
  VM* vm = holder->vm;
  // A set vm field marks the holder as linked. Clearing the holder resets it, so a second unpin
  // does nothing.
  if (!vm) return;
  tool::auto_lock hold(vm->lock());
  holder->prev->next = holder->next;
  holder->next->prev = holder->prev;
  *holder = nolvek_pvalue{};
}

protector::protector(VM& owner) : vm(&owner), next(owner.protectors) { owner.protectors = this; }

// Pops without checking that this protector is the head; destroyed out of order, it would cut
// newer ones off the list.
protector::~protector() { vm->protectors = next; }

static void relocate_cell(VM& vm, value* cell) {
  if (value_is_set(*cell)) *cell = gc_move(vm, *cell);
}

void protect1::relocate() { relocate_cell(*vm, p1); }

void protect2::relocate() {
  protect1::relocate();
  relocate_cell(*vm, p2);
}

void protect3::relocate() {
  protect2::relocate();
  relocate_cell(*vm, p3);
}

// Every level updates its own cell after those of its base, so this one handles p1 to p4 in order.
void protect4::relocate() {
  protect3::relocate();
  relocate_cell(*vm, p4);
}

gc_callback::gc_callback(VM* owner) : vm(owner) {
  if (vm) vm->add_gc_callback(this);
}

gc_callback::~gc_callback() {
  if (vm) vm->remove_gc_callback(this);
}

void vector_GC_protector::after_collection(VM& owner) {
  for (value& v : *values) relocate_cell(owner, &v);
}

void VM::add_gc_callback(gc_callback* cb) {
  cb->next_callback = nullptr;
  cb->prev_callback = callbacks_last;
  if (callbacks_last)
    callbacks_last->next_callback = cb;
  else
    callbacks_first = cb;
  callbacks_last = cb;
}

void VM::remove_gc_callback(gc_callback* cb) {
  if (cb->prev_callback)
    cb->prev_callback->next_callback = cb->next_callback;
  else if (callbacks_first == cb)
    callbacks_first = cb->next_callback;
  else
    return;  // not registered
  if (cb->next_callback)
    cb->next_callback->prev_callback = cb->prev_callback;
  else
    callbacks_last = cb->prev_callback;
  // With the links cleared, a second removal ends at the return above.
  cb->prev_callback = cb->next_callback = nullptr;
}

}  // namespace nlv

