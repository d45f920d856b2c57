// Native code calling script functions, and natives reading their
// arguments. The VM's own entries (call_with_argv and its kin) are members
// of nlv::VM; these are the forms that start from a scope record.
//
// Every entry pushes the argument layout, runs the call and answers the
// result. An error inside leaves the VM exactly as the entry found it and is
// thrown on to the native caller as nlv::error_event.
#pragma once

#include <initializer_list>

#include "engine/roots.h"
#include "engine/try.h"
#include "engine/value.h"

namespace nlv {

struct scope;

// A source of arguments read one by one.
class vargs {
 public:
  virtual int count() const = 0;
  virtual value get(int i) const = 0;

 protected:
  ~vargs() = default;
};

// A method call of fn with `self` as this, in the scope's VM.
value scope_call_this(scope& s, value self, value fn, int argc, const value* argv);
// A method call of fn with `self` as this, of argc arguments that are cells
// of a native's own, in its order: argument i at first[-i] (engine/native_args.h).
value call_this_with_cells(VM& vm, value self, value fn, int argc, const value* first);
// A plain call of fn with the scope's namespace as this.
value scope_call(scope& s, value fn, int argc, const value* argv);
value call_function(scope& s, value fn, int argc, const value* argv);
value call_function(scope& s, value fn, std::initializer_list<value> args);

// Sort order by a script function: a is less than b exactly when the
// function, called with (a, b) in the global scope, answers an integer
// below 0. The function is pinned while the comparator lives.
class function_less {
 public:
  function_less(VM& vm, value fn);
  ~function_less();
  function_less(const function_less&) = delete;
  function_less& operator=(const function_less&) = delete;
  bool operator()(value a, value b) const;

 private:
  VM& vm_;
  pinned holder_;
};

// The argument area of a running native call (VM::arg_pointer and
// VM::arg_count), which an entry puts back when the callee has run.
struct argument_area {
  value* pointer;
  int32_t count;
};

// Calls of script functions many in a row from one native (a comparator
// over a whole sort, the callback of map): the native level and the try
// node are set up once for all of them, which is what most of a short
// call's cost was. operator() is a plain call in the global scope, as
// call_function makes; call_this a method call with `self` as this, as
// scope_call_this makes. Every call must start with the VM's stack as it
// was when the caller was made; an error inside one puts the VM back to
// that state and is thrown on, as from call_function. That state is noted
// too, and put back after each call without reading the callee's frame
// while no collection has run.
// The entry of the script function a repeated call made last, as read
// from its closure and code: it holds while the call is of that callee with
// as many arguments and no collection or deletion has run since
// (VM::global_stamp), as none moved the code it points into.
struct known_marked_callee {
  value callee{};
  uint64_t stamp = 0;
  const uint8_t* code = nullptr;
  int locals = 0;
  int argc = -1;
  bool exact = false;  // given exactly the arguments it names, no cells past them
  int exact_argc = -1;  // argc when exact, else no count: both told by one test
};

class repeated_call {
 public:
  explicit repeated_call(VM& vm);
  repeated_call(const repeated_call&) = delete;
  repeated_call& operator=(const repeated_call&) = delete;
  value operator()(value fn, int argc, const value* argv);
  value call_this(value self, value fn, int argc, const value* argv);

 private:
  // The registers a callee's frame gives back on leaving, as they were
  // when the caller was made.
  // sp to ip in the order the VM holds them, so that they are put back as
  // one block of neighbouring stores.
  struct caller_state {
    value* sp;
    value* fp;
    value code;
    const uint8_t* code_start;
    const uint8_t* ip;
    value root_ns;
    value ns;
    value environment;
    bool environment_may_move;  // a stack environment, which a closure may move
  };
  // operator() in one of its forms (engine/native_entry.cpp: the callee
  // noted for as many arguments, given exactly its parameters or not, or
  // not noted), each out of line.
  template <int form>
  [[gnu::noinline]] value call_as(value fn, int argc, const value* argv);
  void note_caller();
  // `vm` is vm_, handed over as the entry holds it rather than read again.
  void leave_entry(VM& vm);
  [[gnu::noinline]] void leave_scanned_entry(VM& vm);

  VM& vm_;
  native_level level_;
  try_scope node_;
  argument_area saved_;
  // VM::frame_scans when the state was noted; past its range when no frame
  // lies below the caller, as only then does a collection between calls
  // count no scan.
  uint64_t scans_;
  caller_state caller_;
  known_marked_callee known_;
};

}  // namespace nlv
