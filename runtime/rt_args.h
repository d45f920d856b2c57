// Small helpers the runtime natives share: the argument reader
// (engine/native_args.h, whose comment says how its cells may be kept), and
// the receiver tests the classes share.
#pragma once

#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/native_args.h"
#include "engine/native_class.h"
#include "engine/vm.h"

namespace nlv::rt {

// The reader of a native call's arguments (engine/native_args.h).
using nlv::native_args;

inline bool is_array_value(value v) { return is_array(v); }

// The receiver of a property of a native class: refused unless it is an
// instance of the record's class (or of a class derived from it), with the
// error native_args::self_as gives a method's `this` (error 6 naming the class),
// so a getter or setter never reads another class's data word.
inline value property_receiver(VM& vm, value v, const dispatch* record) { return checked_instance(vm, v, record); }

}  // namespace nlv::rt
