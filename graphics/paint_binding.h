#pragma once
// What other bindings need of the Paint class: the paint behind an
// argument, and a Paint object over a paint held elsewhere (a text view's).
#include "engine/nolvek.h"
#include "host/module_groups.h"

class SkPaint;

// The paint of a Paint object (an instance of Paint or of a class derived
// from it), or null for any other value.
const SkPaint* paintArgument(nolvek_vm* vm, nolvek_value v);

// A Paint object sharing the paint: the object takes a reference of its own
// (released by its finalizer) and is counted like a constructed one, so the
// paint outlives its holder as long as the object needs it.
nolvek_value newPaintObject(GraphicsModule& group, SkPaint* paint);
