#include "host/pending_call.h"

#include "core/lock.h"
#include "engine/vm.h"

namespace {

std::atomic<int> open_promises{0};

int clamp_count(int argc) {
  return argc < 0 ? 0 : argc > PendingCall::max_arguments ? PendingCall::max_arguments : argc;
}

}  // namespace

PendingCall::PendingCall(nlv::VM* vm, nlv::value target, nlv::value function, int argc)
    : vm_(vm), argc_(clamp_count(argc)) {
  target_.pin(vm, target);
  function_.pin(vm, function);
  for (nlv::pinned& a : argv_) a.pin(vm, nlv::undefined_value);
}

PendingCall::PendingCall(const nlv::pinned& target, const nlv::pinned& function, int argc)
    : vm_(target.vm), argc_(clamp_count(argc)) {
  // Pinning each holder takes the lock again; the two reads happen under one
  // hold so neither can see a half-finished collection.
  if (vm_) {
    tool::auto_lock hold(vm_->lock());
    target_.pin(vm_, target.get());
    function_.pin(vm_, function.get());
  }
  for (nlv::pinned& a : argv_) a.pin(vm_, nlv::undefined_value);
}

void PendingCall::setArg(int i, nlv::value v) {
  if (i < 0 || i >= max_arguments) return;
  // Under the lock: a collection on the window thread may be moving the
  // holder's neighbours in the pinned ring.
  tool::auto_lock hold(vm_->lock());
  argv_[i].set(v);
}

void PendingCall::setArgFrom(int i, const nlv::pinned& holder) {
  if (i < 0 || i >= max_arguments) return;
  tool::auto_lock hold(vm_->lock());
  argv_[i].set(holder.get());
}

void PendingCall::copyArgs(nlv::value* out) const {
  for (int i = 0; i < argc_; ++i) out[i] = argv_[i].get();
}

void PendingCall::promise() { ++open_promises; }
void PendingCall::keepPromise() { --open_promises; }
int PendingCall::openPromises() { return open_promises.load(); }
