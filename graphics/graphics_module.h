#pragma once
// The graphics group of every VM: the graphics classes, one slot each in the
// order of QV_GRAPHICS_CLASSES, registered into the global namespace and
// pinned in their slots. installGraphicsModule gives every application the
// group and sends the instance counters' lines to the host log; a VM made
// without an application (the development runner, tests) gets its group
// from makeGraphicsModule after installing the module.
#include <memory>
#include <string_view>

#include "engine/nolvek_api.h"
#include "host/module_groups.h"

// The graphics classes: X(slot, class description). A class joins the group
// with one line here; its slot is NAME_slot.
#define QV_GRAPHICS_CLASSES(X)      \
  X(canvas, canvas_class)           \
  X(paint, paint_class)             \
  X(path, path_class)               \
  X(bitmap, bitmap_class)           \
  X(shader, shader_class)           \
  X(typeface, typeface_class)       \
  X(matrix, matrix_class)           \
  X(color_filter, color_filter_class) \
  X(mask_filter, mask_filter_class) \
  X(view3d, view3d_class)

#define QV_GRAPHICS_CLASS_DEF(slot, def) extern const nolvek_class_def def;
QV_GRAPHICS_CLASSES(QV_GRAPHICS_CLASS_DEF)
#undef QV_GRAPHICS_CLASS_DEF

class SkCanvas;
class SkPaint;
class SkBitmap;
class SkTypeface;
class SkMatrix;

// The group of a VM is found from the VM (`of`), so natives reach it without
// an application. Making wraps the native pointer in a new instance of the
// slot's class, without counting it or taking a reference (the caller
// decides what the object owns); testing is true for instances of the class
// and of script classes derived from it, false for every other value.
class GraphicsModule : public ModuleGroupOf<GraphicsModule> {
 public:
#define QV_GRAPHICS_SLOT(slot, def) slot##_slot,
  enum slot : size_t { QV_GRAPHICS_CLASSES(QV_GRAPHICS_SLOT) slot_count };
#undef QV_GRAPHICS_SLOT

  using ModuleGroupOf::ModuleGroupOf;

  nolvek_value newCanvas(SkCanvas* canvas) const { return newInstance(canvas_slot, canvas); }
  nolvek_value newPaint(SkPaint* paint) const { return newInstance(paint_slot, paint); }
  nolvek_value newBitmap(SkBitmap* bitmap) const { return newInstance(bitmap_slot, bitmap); }
  nolvek_value newTypeface(SkTypeface* typeface) const { return newInstance(typeface_slot, typeface); }
  nolvek_value newMatrix(SkMatrix* matrix) const { return newInstance(matrix_slot, matrix); }
  bool isCanvas(nolvek_value v) const { return isInstance(v, canvas_slot); }
  bool isPaint(nolvek_value v) const { return isInstance(v, paint_slot); }
  bool isPath(nolvek_value v) const { return isInstance(v, path_slot); }
  bool isBitmap(nolvek_value v) const { return isInstance(v, bitmap_slot); }
  bool isShader(nolvek_value v) const { return isInstance(v, shader_slot); }
  bool isTypeface(nolvek_value v) const { return isInstance(v, typeface_slot); }
  bool isMatrix(nolvek_value v) const { return isInstance(v, matrix_slot); }
  bool isColorFilter(nolvek_value v) const { return isInstance(v, color_filter_slot); }
  bool isMaskFilter(nolvek_value v) const { return isInstance(v, mask_filter_slot); }

  bool isInstance(nolvek_value v, slot s) const { return instanceIn(v, s); }
  // A new instance of the slot's class holding the native pointer.
  nolvek_value newInstance(slot s, void* native) const { return makeIn(s, native); }
};

// Gives every application the group; the program's installers call it.
void installGraphicsModule();

// The instance counters' sink: the line goes to the host log while the
// "debug" option is on and a host exists.
void logCounterLine(std::string_view line);

// A filled group for a VM (the module installed); keep it until the VM is
// released, and release it first.
std::unique_ptr<GraphicsModule> makeGraphicsModule(nlv::VM& vm);
