#pragma once
// Module groups: one holder per VM for the class values of one native
// module's script classes, pinned so the collector keeps them, through which
// binding code makes script objects and tests instances. A group registers
// the classes of the subsystems that are built; the others register nothing
// yet, so their groups stay empty.
#include <memory>
#include <vector>

#include "engine/nolvek_api.h"
#include "engine/roots.h"
#include "engine/value.h"

class ModuleGroup {
 public:
  explicit ModuleGroup(nlv::VM* vm) : vm_(vm) {}
  virtual ~ModuleGroup() = default;
  ModuleGroup(const ModuleGroup&) = delete;
  ModuleGroup& operator=(const ModuleGroup&) = delete;

  nlv::VM* vm() const { return vm_; }
  // The class value of a slot, or no value when the slot is empty.
  nlv::value classAt(size_t slot) const;
  // Pins a class value into the slot.
  void setClass(size_t slot, nlv::value cls);
  size_t slotCount() const { return slots_.size(); }

 protected:
  // True for instances of the slot's class and of classes derived from it;
  // false for every other value and for an empty slot.
  bool instanceIn(nolvek_value v, size_t slot) const;
  // A new instance of the slot's class holding the native pointer, or
  // undefined when the slot is empty.
  nolvek_value makeIn(size_t slot, void* native) const;

 private:
  nlv::VM* vm_;
  std::vector<std::unique_ptr<nlv::pinned>> slots_;
};

class SkCanvas;
class SkPaint;
class SkBitmap;
class SkTypeface;
class SkMatrix;

// The graphics classes, one slot each, in the order they are registered.
// The group of a VM is found from the VM (`of`), so natives reach it without
// an application (the development runner and tests make VMs of their own).
// Making wraps the native pointer in a new instance of the slot's class,
// without counting it or taking a reference (the caller decides what the
// object owns); testing is true for instances of the class and of script
// classes derived from it, false for every other value.
class GraphicsModule : public ModuleGroup {
 public:
  enum slot : size_t {
    canvas_slot,
    paint_slot,
    path_slot,
    bitmap_slot,
    shader_slot,
    typeface_slot,
    matrix_slot,
    color_filter_slot,
    mask_filter_slot,
    view3d_slot,
    slot_count,
  };

  explicit GraphicsModule(nlv::VM* vm);
  ~GraphicsModule() override;
  // The group made for the VM, or null.
  static GraphicsModule* of(const nlv::VM* vm);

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

  // False for a slot whose class is not registered.
  bool isInstance(nolvek_value v, slot s) const;
  // A new instance of the slot's class holding the native pointer.
  nolvek_value newInstance(slot s, void* native) const;
};
// Timer (global); Window, View, ScrollView, TextView, StackLayout (inside
// the class "Quorvin").
class UiModule : public ModuleGroup {
 public:
  enum slot : size_t {
    timer_slot = 0,
    window_slot,
    view_slot,
    scroll_view_slot,
    text_view_slot,
    stack_layout_slot,
  };
  using ModuleGroup::ModuleGroup;
};
class CryptoModule : public ModuleGroup {  // MD5, SHA1, AES
 public:
  enum slot : size_t { md5_slot = 0, sha1_slot, aes_slot };
  using ModuleGroup::ModuleGroup;
};
class MediaModule : public ModuleGroup {  // AudioPlayer, AudioRecorder
 public:
  enum slot : size_t { audio_player_slot = 0, audio_recorder_slot = 1 };
  using ModuleGroup::ModuleGroup;
};
class SqliteModule : public ModuleGroup {  // Database, Dataset
 public:
  enum slot : size_t { database_slot = 0, dataset_slot };
  using ModuleGroup::ModuleGroup;
};
class NetModule : public ModuleGroup {  // WebClient, Facebook
 public:
  enum slot : size_t { web_client_slot = 0, facebook_slot = 1 };
  using ModuleGroup::ModuleGroup;
};
class ZipModule : public ModuleGroup {  // Zip, Unzip
 public:
  enum slot : size_t { zip_slot = 0, unzip_slot };
  using ModuleGroup::ModuleGroup;
};
class SensorModule : public ModuleGroup {  // Sensor, GPS
 public:
  enum slot : size_t { sensor_slot = 0, gps_slot = 1 };
  using ModuleGroup::ModuleGroup;
};
// g2TiledMap. Found from its VM like the graphics group, since the map's
// natives run in loose scripts' VMs as well as in applications'.
class Game2dModule : public ModuleGroup {
 public:
  enum slot : size_t { tiled_map_slot = 0 };
  explicit Game2dModule(nlv::VM* vm);
  ~Game2dModule() override;
  // The group made for the VM, or null.
  static Game2dModule* of(const nlv::VM* vm);
  // True for instances of g2TiledMap and of script classes derived from it.
  bool isTiledMap(nolvek_value v) const { return instanceIn(v, tiled_map_slot); }
};
// The physics classes, one slot each in this order. Like the graphics group
// it is found from its VM, since the development runner and tests have no
// application. Native pointers are the physics module's own (physics/).
class Box2dModule : public ModuleGroup {
 public:
  enum slot : size_t {
    world_slot,
    body_slot,
    contact_slot,
    circle_shape_slot,
    polygon_shape_slot,
    revolute_joint_slot,
    distance_joint_slot,
    friction_joint_slot,
    gear_joint_slot,
    prismatic_joint_slot,
    line_joint_slot,
    mouse_joint_slot,
    pulley_joint_slot,
    weld_joint_slot,
    slot_count,
  };
  static constexpr size_t first_joint_slot = revolute_joint_slot;

  explicit Box2dModule(nlv::VM* vm);
  ~Box2dModule() override;
  // The group made for the VM, or null.
  static Box2dModule* of(const nlv::VM* vm);

  bool isInstance(nolvek_value v, slot s) const { return instanceIn(v, s); }
  nolvek_value newInstance(slot s, void* native) const { return makeIn(s, native); }
  bool isBody(nolvek_value v) const { return isInstance(v, body_slot); }
  bool isShape(nolvek_value v) const { return isInstance(v, circle_shape_slot) || isInstance(v, polygon_shape_slot); }
  // The joint class slot the value is an instance of (tested in slot order),
  // or slot_count.
  slot jointSlotOf(nolvek_value v) const;
  bool isJoint(nolvek_value v) const { return jointSlotOf(v) != slot_count; }
};

// How a built subsystem fills its group: called once per new VM with the
// group and the namespace its classes go into. Groups without a filler
// register nothing.
struct ModuleFillers {
  void (*graphics)(GraphicsModule&, nlv::value ns) = nullptr;
  void (*ui)(UiModule&, nlv::value quorvinClass) = nullptr;
  void (*net)(NetModule&, nlv::value ns) = nullptr;
  void (*crypto)(CryptoModule&, nlv::value ns) = nullptr;
  void (*media)(MediaModule&, nlv::value ns) = nullptr;
  void (*zip)(ZipModule&, nlv::value ns) = nullptr;
  void (*sqlite)(SqliteModule&, nlv::value ns) = nullptr;
  void (*sensor)(SensorModule&, nlv::value ns) = nullptr;
  void (*game2d)(Game2dModule&, nlv::value ns) = nullptr;
  void (*box2d)(Box2dModule&, nlv::value ns) = nullptr;
};
// Installed at start-up, before the first application is made.
ModuleFillers& moduleFillers();
