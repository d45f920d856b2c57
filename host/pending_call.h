#pragma once
// A script call posted by another thread, run on the window thread by the
// host's next pass. The target, the function and every argument are pinned
// from construction to destruction, so the collector keeps them alive and
// current however long the call waits. Pinning takes the VM's lock, which is
// also held while the collector moves objects, so any thread may build one.
#include <atomic>
#include <memory>

#include "engine/roots.h"
#include "engine/value.h"

class PendingCall {
 public:
  static constexpr int max_arguments = 10;

  // argc is clamped to 0..max_arguments; the arguments start undefined.
  PendingCall(nlv::VM* vm, nlv::value target, nlv::value function, int argc);
  // The target read from a holder under the VM's lock, for producers on
  // another thread whose object the collector may be moving meanwhile.
  PendingCall(const nlv::pinned& target, const nlv::pinned& function, int argc);
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  nlv::VM* vm() const { return vm_; }
  nlv::value target() const { return target_.get(); }
  nlv::value function() const { return function_.get(); }
  int argc() const { return argc_; }
  nlv::value arg(int i) const { return argv_[i].get(); }
  // An immediate value (integer, symbol, ...), or a heap value on the
  // window thread.
  void setArg(int i, nlv::value v);
  // The value of a holder, read under the VM's lock: the form for heap
  // values on other threads.
  void setArgFrom(int i, const nlv::pinned& holder);
  // Copies the arguments into out (at least argc cells).
  void copyArgs(nlv::value* out) const;
  // The target was cleared: the call is dropped without running.
  void clearTarget() { target_.set(nlv::value{}); }

  // Work on other threads that will post a call later (a running web
  // request) promises it, and keeps the promise once its last call has run
  // or it is given up: a loop without a window goes on while promises are
  // open, so the call is not lost to the program's end.
  static void promise();
  static void keepPromise();
  static int openPromises();

 private:
  nlv::VM* vm_;
  nlv::pinned target_;
  nlv::pinned function_;
  nlv::pinned argv_[max_arguments];
  int argc_;
};
