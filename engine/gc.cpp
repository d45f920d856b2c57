// The copying collector: moves every object reachable from the roots into
// the other space (Cheney's walk), then finalises the native objects left
// behind.
#include <cstring>

#include "core/printf.h"
#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/heap_scan.h"
#include "engine/objects.h"
#include "engine/vm.h"
#include "host/base/flags.h"

namespace nlv {

namespace {

value broken_heart_copy(VM&, value v) { return object_at<broken_heart_object>(v)->forward; }

size_t broken_heart_size(value) { return sizeof(broken_heart_object); }

bool broken_heart_get_property(VM& vm, value* obj, value key, value*) {
  vm.throw_error(error_no_property, *obj, key);
}

bool broken_heart_set_property(VM& vm, value obj, value key, value) {
  vm.throw_error(error_no_property, obj, key);
}

void move_in_place(VM& vm, value* cell) {
  if (value_is_set(*cell)) *cell = gc_move(vm, *cell);
}

}  // namespace

const dispatch broken_heart_dispatch = {
    "BrokenHeart", &broken_heart_dispatch, broken_heart_get_property,
    broken_heart_set_property, default_new_instance, default_print,
    broken_heart_size, broken_heart_copy, default_scan, default_hash,
    default_get_item, default_set_item, nullptr, nullptr, nullptr, nullptr,
    nullptr, value{}, 0, nullptr, nullptr, nullptr, nullptr};

namespace {

// The new space's bounds as a collection sees them: while the walk of the
// new space runs, its free end is kept here (in a register) and written back
// to the space only around calls through a record, whose copy and scan hooks
// bump the space themselves.
struct copy_cursor {
  uint8_t* start;
  uint8_t* free;
};

// Runs `step` on a cursor over the current space and writes its free end
// back: the copies made outside the walk of the new space.
template <class Step>
inline value on_current_space(VM& vm, Step step) {
  space* to = vm.current_space;
  copy_cursor cursor{to->start, to->free};
  value moved = step(cursor);
  to->free = cursor.free;
  return moved;
}

// Whether the object at `from` is already in the new space: a cell can be
// moved twice (the same root reached two ways), and an object there has its
// own record again, not a forwarding one.
inline bool moved_already(const copy_cursor& to, const uint8_t* from) {
  return from >= to.start && from < to.free;
}

// Copies n bytes of an object still in the old space to the end of the new
// one and leaves its forwarding word behind.
inline value copy_out(copy_cursor& to, uint8_t* from, size_t n) {
  uint8_t* copy = to.free;
  // Most objects are a few words (member records, small objects and
  // Strings): copies of a known size are a few moves, not a call.
  switch (n) {
    case 16: std::memcpy(copy, from, 16); break;
    case 24: std::memcpy(copy, from, 24); break;
    case 32: std::memcpy(copy, from, 32); break;
    case 40: std::memcpy(copy, from, 40); break;
    case 48: std::memcpy(copy, from, 48); break;
    default: std::memcpy(copy, from, n); break;
  }
  to.free = copy + n;
  auto* heart = reinterpret_cast<broken_heart_object*>(from);
  heart->record = &broken_heart_dispatch;
  heart->forward = heap_value(copy);
  return heart->forward;
}

// Member records and plain objects, most of what moves, are 32 bytes each.
static_assert(member_record_size == 32 && sizeof(object_object) == 32);
// Tested one record at a time, the commonest first: a branch each is cheaper
// than the flags the three compares would otherwise be merged through.
inline bool is_32_byte_kind(const dispatch* d) {
  if (d == &property_tuple_dispatch) [[likely]]
    return true;
  if (d == &object_dispatch) return true;
  return d == &constant_property_tuple_dispatch;
}

}  // namespace

value default_copy(VM& vm, value v) {
  return on_current_space(vm, [&](copy_cursor& to) {
    uint8_t* from = ptr_of<uint8_t>(v);
    return moved_already(to, from) ? v : copy_out(to, from, record_of(v)->size(v));
  });
}

namespace {

// The object at `from` (in the old space, not yet moved) of a kind other
// than the 32-byte ones and Strings: Arrays are copied with their sizes read
// here, any other kind through its record's copy hook. Works on the space
// itself: out of the walk's loop, so that the loop keeps its cursor in
// registers.
[[gnu::noinline]] value move_other(VM& vm, uint8_t* from, const dispatch* d) {
  if (d != &array_dispatch) return d->copy(vm, heap_value(from));
  return on_current_space(vm,
                          [&](copy_cursor& to) { return copy_out(to, from, array_footprint(heap_value(from))); });
}

// The moved reference to the object at `from`: answered from its forwarding
// word when already moved, and the kinds most of a heap is made of (member
// records, plain Objects, Strings) are copied here, without a call through
// their records either way. Inlined into the walk of the new space for the
// fields of those kinds, where most references are.
[[gnu::always_inline]] inline value move_object(VM& vm, copy_cursor& to, uint8_t* from) {
  const dispatch* d = *reinterpret_cast<const dispatch* const*>(from);
  if (d == &broken_heart_dispatch) return reinterpret_cast<broken_heart_object*>(from)->forward;
  if (moved_already(to, from)) return heap_value(from);
  if (is_32_byte_kind(d)) return copy_out(to, from, 32);
  if (d == &string_dispatch)
    return copy_out(to, from, string_footprint(reinterpret_cast<const string_object*>(from)->length));
  space* s = vm.current_space;
  s->free = to.free;
  value moved = move_other(vm, from, d);
  to.free = s->free;
  return moved;
}

// gc_move for a value may_refer_to_heap admits. A heap reference (no bits
// above the address) is the common case; an object reference keeps its
// sub-index, and the tag words between the two kinds stay as they are.
[[gnu::always_inline]] inline value move_reference(VM& vm, copy_cursor& to, value v) {
  uint64_t sub_index = v.bits & ~address_mask;
  if (sub_index == 0) [[likely]]
    return move_object(vm, to, ptr_of<uint8_t>(v));
  if (!is_object_ref(v)) return v;
  return value{move_object(vm, to, ptr_of<uint8_t>(v)).bits | sub_index};
}

}  // namespace

value gc_move_reference(VM& vm, value v) {
  return on_current_space(vm, [&](copy_cursor& to) { return move_reference(vm, to, v); });
}

void VM::move_stack() {
  value* frame = fp;
  value* cell = sp;
  while (cell < stack_end) {
    if (cell == frame) {
      auto* kind = reinterpret_cast<const frame_kind*>(uintptr_t(cell[0].bits));
      value* after = kind->scan(*this, cell);
      frame = decode_frame_link(stack_end, cell[1].bits);
      cell = after;
    } else {
      move_in_place(*this, cell);
      ++cell;
    }
  }
}

void VM::move_roots() {
  for (scope* s = scopes; s; s = s->next) {
    move_in_place(*this, &s->ns);
    move_in_place(*this, &s->second);
  }
#define QV_MOVE_CLASS_SLOT(name) move_in_place(*this, &name##_class);
  QV_BUILTIN_CLASS_SLOTS(QV_MOVE_CLASS_SLOT)
#undef QV_MOVE_CLASS_SLOT
  for (dispatch* d = runtime_records; d; d = d->next_native) move_in_place(*this, &d->class_value);
  for (nolvek_pvalue* p = pinned_ring.next; p != &pinned_ring; p = p->next) {
    if (p->value) p->value = gc_move(*this, value{p->value}).bits;
  }
  for (protector* p = protectors; p; p = p->next) p->relocate();
  for (try_node* t = try_chain; t; t = t->next) {
    move_in_place(*this, &t->saved_root_namespace);
    move_in_place(*this, &t->saved_current_namespace);
    move_in_place(*this, &t->saved_environment);
    move_in_place(*this, &t->saved_code);
  }
  move_stack();
  move_in_place(*this, &current_code);
  for (int i = 0; i < register_count; ++i) move_in_place(*this, &registers[i]);
  move_in_place(*this, &environment);
  move_in_place(*this, &current_ns);
}

void VM::scan_new_space() {
  space* to = current_space;
  copy_cursor cursor{to->start, to->free};
  uint8_t* p = cursor.start;
  auto move = [this, &cursor](value v) __attribute__((always_inline)) {
    return may_refer_to_heap(v) ? move_reference(*this, cursor, v) : v;
  };
  while (p < cursor.free) {
    value obj = heap_value(p);
    // p is an address in the space: its record is read without the mask.
    const dispatch* d = *reinterpret_cast<const dispatch* const*>(p);
    // Member records first: they are most of what moves.
    if (d == &property_tuple_dispatch || d == &constant_property_tuple_dispatch) {
      scan_member_record_fields(obj, move);
      p += member_record_size;
    } else if (d == &object_dispatch) {
      scan_object_fields(obj, move);
      p += sizeof(object_object);
    } else if (d == &array_dispatch) {
      scan_array_cells(obj, move);
      p += array_footprint(obj);
    } else if (d == &string_dispatch) {
      // Units only: nothing in a String refers to the heap.
      p += string_footprint(reinterpret_cast<const string_object*>(p)->length);
    } else {
      to->free = cursor.free;
      size_t n = d->size(obj);
      d->scan(*this, obj);
      cursor.free = to->free;
      p += n;
    }
  }
  to->free = cursor.free;
}

// The bytecode is the first slot of the running CompiledCode; the
// instruction pointer keeps its offset into it.
static const uint8_t* code_bytes(value code) {
  value bytes = tuple_items(object_at<tuple_object>(code))[0];
  return bytes_payload(object_at<bytes_object>(bytes));
}

// Calls the finaliser of every native object on the list that was not moved
// and still has its data word; with `clear`, the word is cleared after.
static void finalize_list(VM& vm, value obj, bool clear) {
  while (value_is_set(obj)) {
    auto* native = object_at<cobject_object>(obj);
    value next = native->next_native;
    const dispatch* d = native->record;
    void* word = nullptr;
    if (d != &broken_heart_dispatch && d->data_size >= int32_t(sizeof word))
      std::memcpy(&word, cobject_data(native), sizeof word);
    if (word && d->finalizer) {
      // A finaliser is told, never asked: nothing it throws may stop the
      // collection or the VM's end, and the stack is left as it was.
      value* sp = vm.sp;
      try {
        d->finalizer(vm, obj);
      } catch (...) {
        vm.sp = sp;
      }
      if (clear) std::memset(cobject_data(native), 0, sizeof word);
    }
    obj = next;
  }
}

void VM::finalize_dead_natives() {
  value list = other_space->native_list;
  other_space->native_list = value{};
  finalize_list(*this, list, false);
}

void VM::finalize_live_natives() {
  value list = current_space->native_list;
  current_space->native_list = value{};
  finalize_list(*this, list, true);
}

namespace {

// Marks the collection in progress for its whole extent, also when a hook
// throws, so that a nested request is refused instead of clobbering the
// space being walked.
class collecting_flag {
 public:
  explicit collecting_flag(bool& flag) : flag_(flag) { flag_ = true; }
  ~collecting_flag() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

void VM::collect_garbage() {
  if (collecting_) return;
  if (verbose) write_error_text("Log-GC:\t");
  tool::auto_lock hold(lock_);
  collecting_flag busy(collecting_);
  size_t ip_offset = 0;
  bool has_code = value_is_set(current_code) && ip;
  if (has_code) ip_offset = size_t(ip - code_start);

  space* old = current_space;
  current_space = other_space;
  other_space = old;
  current_space->free = current_space->start;
  current_space->native_list = value{};

  // Links to the chain end are left as they are (engine/object.h). A member
  // update's noted record moves, and its place may hold another object.
  reset_chain_end(*this);
  forget_member_update();
  move_roots();
  on_collect_begin();
  scan_new_space();
  if (has_code) {
    code_start = code_bytes(current_code);
    ip = code_start + ip_offset;
  }
  if (verbose) log_heap_statistics();
  for (gc_callback* cb = callbacks_last; cb; cb = cb->prev_callback) cb->after_collection(*this);
  finalize_dead_natives();
  on_collect_end();
}

void VM::log_heap_statistics() {
  char line[160];
  tool::snprintf(line, sizeof line,
                 "%lld bytes free out of %lld, total memory %llu, allocations %llu\n",
                 int64_t(current_space->left()), int64_t(current_space->size()),
                 uint64_t(counted_bytes), uint64_t(counted_blocks));
  write_error_text(line);
}

}  // namespace nlv
