// The VM: one instance of the script engine with its heap, operand stack,
// result registers, scopes, built-in classes and standard streams.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/dictionary.h"
#include "core/lock.h"
#include "core/qv_assert.h"
#include "core/str.h"
#include "core/wstr.h"
#include "engine/builtin_registry.h"
#include "engine/class_natives.h"
#include "engine/dispatch.h"
#include "engine/heap.h"
#include "engine/length_records.h"
#include "engine/roots.h"
#include "engine/value.h"

namespace nlv {

class compiler;
class stream;
class vargs;

// How a global cache entry's holder is reached from its start.
enum global_link : uint8_t {
  global_own,         // the start holds the record
  global_enclosing,   // the start is a class; the holder is where it was made
  global_via_class,   // the start is another namespace; the holder its class
};

// An entry of the cache of global reads (its rules: engine/global_cache.h),
// one cache line each, so that an entry's place is its index shifted.
struct alignas(64) global_cache_entry {
  const value* site;      // the literal slot naming the global; null when empty
  uint64_t stamp;         // the VM's stamp when filled (linked_stamp for a linked entry)
  value start;            // the namespace the read started in
  value record;           // the member record found
  value plain;            // the record's value last answered or stored, never an accessor
  value holder;           // the namespace holding the record
  uint64_t write_stamp;   // the stamp for an own record that is no constant, else never one
  int32_t start_count;    // linked entries: the start's member count when filled
  global_link link;
};
static_assert(sizeof(global_cache_entry) == 64);
constexpr size_t global_cache_size = 256;

// Permission flags, the first construction argument.
enum vm_flags : uint32_t {
  vm_allow_files = 1,
  vm_allow_sockets = 2,
  vm_allow_compiler = 4,
  vm_allow_sys_info = 8,
  vm_allow_all = 15,
};

constexpr uint32_t vm_ready_marker = 0xAFED;
constexpr int result_register_count = 256;

// One record of the scope chain that name lookup and the collector walk.
struct scope {
  VM* vm;
  value ns;
  value second;
  scope* next;
};

// A frame on the operand stack starts with a pointer to its kind, then the
// link to the enclosing frame.
struct frame_kind {
  void (*leave)(VM& vm);
  // Moves the frame's values and answers the cell after the frame's data.
  value* (*scan)(VM& vm, value* frame);
};

// The link is the enclosing frame's address (the stack end for the
// outermost frame): the stack never moves, and every call and return sets
// or reads a link, so it is kept as it is used. The collector passes frames
// to their kinds' scans and never reads a link as a value.
inline uint64_t encode_frame_link(const value*, const value* enclosing) {
  return uint64_t(reinterpret_cast<uintptr_t>(enclosing));
}
inline value* decode_frame_link(value*, uint64_t link) {
  return reinterpret_cast<value*>(uintptr_t(link));
}

// One record on the native stack for every try body and native entry.
struct try_node {
  VM* vm;
  try_node* next;
  value saved_root_namespace;
  value saved_current_namespace;
  value* saved_sp;
  value* saved_fp;
  value saved_environment;
  value saved_code;  // all zero when none
  uint32_t saved_ip_offset;
};

// Work handed to the VM's own thread.
class task {
 public:
  virtual void run() = 0;

 protected:
  ~task() = default;
};

// The VM's own operations on top of the loader interface.
class loader {
 public:
  virtual void on_collect_begin() {}
  virtual void on_collect_end() {}
  // Runs the task only on the thread whose current VM this is.
  virtual bool run_task(task& t) = 0;

 protected:
  ~loader() = default;
};

// The most module groups a VM holds.
constexpr size_t vm_module_group_count = 16;

// The engine state, plain data.
struct vm_state {
  uint32_t marker;
  scope global_scope_rec;
  scope root_scope_rec;
  scope* scopes;
  compiler* compiler_ptr;
  try_node* try_chain;
  value* arg_pointer;
  int32_t arg_count;
  value* stack_base;
  value* stack_end;
  value* sp;
  value* fp;
  value current_code;
  const uint8_t* code_start;
  const uint8_t* ip;
  value registers[result_register_count];
  int32_t register_count;
  value environment;
  value current_ns;
  stream* input;
  stream* output;
  stream* error;
#define QV_CLASS_SLOT_FIELD(name) value name##_class;
  QV_BUILTIN_CLASS_SLOTS(QV_CLASS_SLOT_FIELD)
#undef QV_CLASS_SLOT_FIELD
  space* other_space;
  space* current_space;
  size_t heap_increment;  // 0 forbids growth
  size_t counted_bytes;
  size_t counted_blocks;
  // The run-time records of the native classes, set by their set-up steps;
  // null until then.
  dispatch* class_records[vm_record_count];
  dispatch* runtime_records;
  nolvek_pvalue pinned_ring;
  protector* protectors;
  gc_callback* callbacks_first;
  gc_callback* callbacks_last;
  uint32_t flags;
  void* user_data;
  // The host's module groups of this VM by kind (host/module_groups.h); the
  // engine only starts them null.
  void* module_groups[vm_module_group_count];
};

class VM : public loader, public vm_state {
 public:
  // Throws not_enough_memory_error when the spaces or the stack cannot be
  // had; a registration that cannot allocate raises error_no_memory.
  VM(uint32_t flags, size_t heap_size, size_t heap_increment, size_t stack_cells);
  virtual ~VM();
  VM(const VM&) = delete;
  VM& operator=(const VM&) = delete;

  // Reference counting: the last release destroys the VM.
  void add_ref() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release();

  bool run_task(task& t) override;
  // The thread's current VM, or null.
  static VM* current();

  bool is_ready() const { return marker == vm_ready_marker; }
  scope& root_scope() { return root_scope_rec; }
  scope& global_scope() { return global_scope_rec; }
  value global_object() const { return root_scope_rec.ns; }
  // The namespace new members go to: the current one, or the root
  // namespace when none is set.
  // (Two returns, as in nothing_to_undefined: a pick between two fields
  // was compiled to a load through a picked address.)
  value current_namespace() const {
    if (current_ns == undefined_value) return global_scope_rec.ns;
    return current_ns;
  }
  void set_root_namespace(value ns) { global_scope_rec.ns = ns; }

  // ---- operand stack (grows down from the end) ----
  void push(value v) {
    QV_ASSERT(sp > stack_base);
    *--sp = v;
  }
  value pop() {
    QV_ASSERT(sp < stack_end);
    return *sp++;
  }
  void push_checked(value v) {
    if (sp <= stack_base) throw_stack_overflow();
    *--sp = v;
  }
  void check_stack(size_t n) {
    if (size_t(sp - stack_base) < n) throw_stack_overflow();
  }
  void drop(size_t n) {
    QV_ASSERT(size_t(stack_end - sp) >= n);
    sp += n;
  }
  value& stack_cell(size_t i) {
    QV_ASSERT(sp + i < stack_end);
    return sp[i];
  }
  value& stack_top() { return *sp; }

  // Stores register i and raises the register count to cover it; registers
  // skipped by the raise become undefined, so no stale value is a root.
  void set_result_register(int i, value v);

  // ---- counted system blocks ----
  void* alloc_block(size_t size);         // zero-filled; throws not_enough_memory_error
  void* alloc_plain_block(size_t size);   // uninitialised; null on failure
  static void free_block(VM* vm, void* block);

  // ---- heap ----
  space* create_space(size_t size);       // null on failure
  // n zero bytes on the heap (may collect and move every object).
  value allocate(size_t n);
  bool maybe_collect(size_t n);
  void collect_garbage();
  tool::mutex& lock() { return lock_; }
  bool is_collecting() const { return collecting_; }
  // Finalises the native objects of the space just vacated that were not
  // moved, and empties its list.
  void finalize_dead_natives();

  // ---- native objects ----
  // Class undefined, no members, zeroed data (the first word set to `word`),
  // linked at the front of the current space's native list.
  value make_native_object(const dispatch* record);
  value make_native_object_with(const dispatch* record, void* word);

  // ---- gc callbacks ----
  void add_gc_callback(gc_callback* cb);
  void remove_gc_callback(gc_callback* cb);

  // ---- run-time type records ----
  // A copy of the CObject record named `name`, owned by the VM.
  // With `extra`, that many zeroed bytes follow the record (8-aligned) for
  // its maker's own use.
  dispatch* make_runtime_record(const char* name, size_t extra = 0);
  // The run-time record of a native class, null until its set-up step ran.
  dispatch*& record(vm_record slot) { return class_records[static_cast<int>(slot)]; }
  const dispatch* record(vm_record slot) const { return class_records[static_cast<int>(slot)]; }

  // ---- value rules ----
  bool to_bool(value v);
  bool loose_equal(value a, value b);
  // -1, 0 or 1; mode 0 for the relational operators (raises error_wrong_type for
  // values without an order), mode 1 for sorting (orders them by hash).
  int compare(value a, value b, int mode);

  // ---- the interpreter ----
  // Runs bytecode from the instruction pointer. True when a native-entry
  // frame was left (its native caller goes on); false when the try body
  // this level was started for has ended. Errors leave as error_event;
  // memory running out in an operation (a print, a concatenation, a
  // literal, a closure) leaves as the out-of-memory error.
  bool execute();
  // The dispatch loop itself, entered through execute() or, for a callback
  // from a native, under the same guard by the native-entry code.
  bool run_instructions();
  // Binary arithmetic by opcode (ADD to USHR) and unary operations (NEG,
  // INC, DEC, BNOT). Raise error_wrong_type or error_division_by_zero; ADD of Strings may collect.
  value arithmetic(int op, value left, value right);
  value unary_op(int op, value v);

  // ---- native entries into script code ----
  // Each pushes the argument layout (callee, this, !next, arguments), runs
  // the call and answers register 0. An error leaves the VM as the entry
  // found it and goes on to the caller as error_event. The arguments are
  // read before anything allocates.
  value call_with_argv(value self, value fn, int argc, const value* argv);  // null self: root namespace
  value call_with_args(value receiver, value method, value lookup, int argc, const value* argv);
  value call_this_with_args(value self, value fn, int argc, const value* argv);
  static value call_with_vargs(scope& s, value fn, const vargs& args);
  // The caller pushed receiver, method, lookup object and arguments; argc
  // counts the cells after the receiver.
  value run_call(int argc);

  // ---- symbols (defined with the symbol table) ----
  value symbol(const char* name);

  // ---- errors (defined with the script errors; none returns) ----
  // Defined in engine/error.h.
  template <class... Args>
  [[noreturn]] void throw_error(int code, const Args&... args);
  value make_error(int code, value message);
  [[noreturn]] void throw_out_of_memory();
  [[noreturn]] void throw_stack_overflow();
  [[noreturn]] void throw_too_many_args(value callee);
  [[noreturn]] void throw_wrong_arg_count(value callee);
  [[noreturn]] void throw_wrong_type(value v);
  [[noreturn]] void throw_wrong_type_expected(value v, const char* expected);
  [[noreturn]] void throw_bad_opcode(int opcode);
  [[noreturn]] void throw_bad_value(value v);
  [[noreturn]] void throw_already_defined(value name);

  VM* loader_ptr = this;
  // Handed from a try body to the interpreter level it starts, and the flag
  // with which that level reports a script throw caught by the body.
  try_node* body_entry = nullptr;
  bool body_threw = false;
  // Native levels of the interpreter open now: try bodies and native entries
  // into script code (native_level, engine/try.h).
  int native_depth = 0;
  // What the interpreter caches of the running call between operations that
  // may change frames or move objects: variable k of the environment `level`
  // steps out is vars[level][-k] for k in 1..counts[level] (levels past the
  // running one count none until first used).
  static constexpr int cached_levels = 4;
  struct run_cache {
    value* vars[cached_levels];
    uint32_t counts[cached_levels];
  } run{};
  // Set for the interpreter level a try body starts: the cache above is
  // already that of its frame.
  bool run_cache_kept = false;
  // Counts the frames the collector has scanned: while any frame is on the
  // stack, an unchanged count means that nothing has moved.
  uint32_t frame_scans = 0;
  // The cache of a caller the interpreter left for a call, kept until the
  // call returns: `frame` is the callee's frame while the copy holds (a
  // collection, which moves what it points at, and every other way of
  // making a frame there clear it).
  // One cache line each, so that a slot's place is its index shifted
  // (engine/frame.h, caller_cache_of).
  struct alignas(64) caller_cache {
    const value* frame;
    run_cache cache;
  };
  // Slots by the depth of the callee's frame (engine/frame.h).
  static constexpr size_t caller_cache_count = 512;
  caller_cache caller_caches[caller_cache_count]{};
  // Bumped after every collection and every deletion of an object's member:
  // a cache that keeps addresses of heap objects or member records holds
  // only while the stamp it was filled under is current.
  uint64_t global_stamp = 0;
  // Array's and String's `length` members (engine/length_records.h).
  length_records lengths;
  // The cache of global reads (engine/global_cache.h), held in the VM so
  // that an entry's address is an offset from the VM's, with no pointer to
  // load first.
  global_cache_entry global_cache[global_cache_size]{};
  // The name of the source being run, shown by stack traces.
  tool::wstring source_name;
  // The first error text a native recorded during its call.
  tool::wstring native_error;
  // Counts the levels of the interpreter started, each of which fills `run`
  // for its own frame: a native call during which none started and no
  // collection ran leaves the calling level's cache as it was.
  uint32_t interpreter_levels = 0;
  // The host's list of expected digests of compiled files (path to base64
  // SHA-1 text); the VM only reads it. Null until the host sets one.
  const tool::dictionary<tool::string, tool::string>* file_digests = nullptr;

  // ---- member keys of class links (engine/object.h, link_key_marked) ----
  // Bit n mod link_key_bits is set for every symbol n that is, or was, the
  // key of a member of an object whose flags hold object_keys_marked: a
  // clear bit proves that no such object holds the symbol. Bits are never
  // cleared (a deleted member leaves its bit set, which only costs a search).
  static constexpr uint32_t link_key_bits = 1u << 15;
  uint64_t link_keys[link_key_bits / 64]{};

  // ---- proofs of plain class chains (engine/object.h, chain_proven) ----
  // The stamp a class link's proof must carry to hold. Bumped wherever a
  // chain may change shape (a prototype written, a catch-all set); it stops
  // at chain_stamp_limit, which no proof carries, so that a stamp that went
  // round can never revive an old proof.
  static constexpr uint32_t chain_stamp_limit = 1u << 24;
  uint32_t chain_stamp = 1;

  // ---- the end of member chains (engine/object.h, chain_end_of) ----
  // The record every member chain of this VM's objects ends in (each
  // bucket of a table too). Laid out as a member record whose key field
  // a search fills with the key it wants, so that its walk stops without a
  // count; between searches, and always while the collector runs, it reads
  // as a forwarding record to itself, so a collection leaves every link to
  // it as it is. Only this VM writes it: objects never pass between VMs.
  struct member_chain_end {
    const dispatch* record;
    value key;
    value value_cell;
    value next;
  };
  member_chain_end chain_end{};

  // Native methods of the String and Array classes found by sends
  // (engine/class_natives.h).
  class_native_cache class_natives;

  // Closes each standard stream once and leaves the three slots empty.
  void release_standard_streams();

 private:
  void move_roots();
  void scan_new_space();
  void move_stack();
  void finalize_live_natives();
  void log_heap_statistics();
  void write_error_text(const char* text);
  value bump(size_t n);
  [[noreturn]] void heap_exhausted();
  void grow(size_t n);
  void free_heap();

  class collection_stamper : public gc_callback {
   public:
    using gc_callback::gc_callback;
    void after_collection(VM& owner) override { ++owner.global_stamp; }
  };

  std::atomic<int> refs_{0};
  collection_stamper stamper_{this};
  tool::mutex lock_;
  bool collecting_ = false;
  bool raising_out_of_memory_ = false;
};

// Saves the root and the current namespace, sets both to `ns` and links
// itself into the scope chain after the global scope, so the collector moves
// the saved values; destruction restores both and unlinks.
class namespace_guard : public scope {
 public:
  namespace_guard(VM& vm, value ns);
  ~namespace_guard();
  namespace_guard(const namespace_guard&) = delete;
  namespace_guard& operator=(const namespace_guard&) = delete;
};

// The process-wide verbose flag lives with the host services; the collector
// reads it.

}  // namespace nlv
