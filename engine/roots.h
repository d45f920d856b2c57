// The ways native code keeps heap values across an allocation: pinned
// holders, protectors of native stack slots, and collection callbacks.
#pragma once

#include "core/array.h"
#include "engine/nolvek_api.h"
#include "engine/value.h"

// A pinned value (nolvek_pvalue, published with the native API) is a holder
// registered with the VM, whose value the collector moves. The VM's ring head
// is one of these; linked holders follow it.

namespace nlv {

// Unpins first; then, with a VM, links the holder after the ring head and
// stores the value (under the VM lock, so any thread may pin).
void pin(nolvek_pvalue* holder, VM* vm, value v);
// Unlinks a linked holder and clears it; an unlinked one is left alone.
void unpin(nolvek_pvalue* holder);

// A holder that pins itself for its lifetime.
class pinned : public nolvek_pvalue {
 public:
  pinned() : nolvek_pvalue{} {}
  explicit pinned(VM* vm, nlv::value v = nlv::value{}) : nolvek_pvalue{} { nlv::pin(this, vm, v); }
  ~pinned() { nlv::unpin(this); }
  pinned(const pinned&) = delete;
  pinned& operator=(const pinned&) = delete;

  void pin(VM* vm, nlv::value v) { nlv::pin(this, vm, v); }
  void unpin() { nlv::unpin(this); }
  // Stores a value; the holder is expected to be pinned already.
  void set(nlv::value v) { this->value = v.bits; }
  nlv::value get() const { return nlv::value{this->value}; }
  bool is_pinned() const { return vm != nullptr; }
};

// Keeps native stack slots up to date across collections. Protectors nest
// strictly: the last made is the first destroyed.
class protector {
 public:
  explicit protector(VM& vm);
  virtual void relocate() = 0;
  virtual ~protector();
  protector(const protector&) = delete;
  protector& operator=(const protector&) = delete;

  VM* vm;
  protector* next;
};

class protect1 : public protector {
 public:
  protect1(VM& vm, value* a) : protector(vm), p1(a) {}
  void relocate() override;
  value* p1;
};

class protect2 : public protect1 {
 public:
  protect2(VM& vm, value* a, value* b) : protect1(vm, a), p2(b) {}
  void relocate() override;
  value* p2;
};

class protect3 : public protect2 {
 public:
  protect3(VM& vm, value* a, value* b, value* c) : protect2(vm, a, b), p3(c) {}
  void relocate() override;
  value* p3;
};

class protect4 : public protect3 {
 public:
  protect4(VM& vm, value* a, value* b, value* c, value* d) : protect3(vm, a, b, c), p4(d) {}
  void relocate() override;
  value* p4;
};

// Told after every collection, the last added first. A callback made with a
// VM registers itself; destroying it unregisters it.
class gc_callback {
 public:
  explicit gc_callback(VM* vm);
  virtual ~gc_callback();
  virtual void after_collection(VM& vm) = 0;
  gc_callback(const gc_callback&) = delete;
  gc_callback& operator=(const gc_callback&) = delete;

  VM* vm;
  gc_callback* prev_callback = nullptr;
  gc_callback* next_callback = nullptr;
};

// Keeps an array of values up to date: after each collection every value is
// replaced by its moved copy. The values must also be reachable from another
// root during the collection, or they are not copied at all.
class vector_GC_protector : public gc_callback {
 public:
  vector_GC_protector(VM* vm, tool::array<value>* values) : gc_callback(vm), values(values) {}
  void after_collection(VM& vm) override;

  tool::array<value>* values;
};

}  // namespace nlv
