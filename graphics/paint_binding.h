#pragma once
// What other bindings need of the Paint class: a Paint object over a paint
// held elsewhere (a text view's).
#include "engine/nolvek.h"
#include "graphics/graphics_module.h"

class SkPaint;

// A Paint object sharing the paint: the object takes a reference of its own
// (released by its finalizer) and is counted like a constructed one, so the
// paint outlives its holder as long as the object needs it.
nolvek_value newPaintObject(GraphicsModule& group, SkPaint* paint);
