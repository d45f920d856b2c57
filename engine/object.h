// Script objects and their members. An object keeps its members in a chain
// of member records while it has few, and in a power-of-two hash table of
// such chains once it has more; classes and namespaces are objects with a
// name, a catch-all property and the namespace they were made in.
//
// Every function here that allocates may collect: values the caller holds in
// native locals are stale afterwards unless rooted (the functions keep their
// own arguments reachable and re-read them).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/wstr.h"
#include "engine/heap_alloc.h"
#include "engine/objects.h"

namespace nlv {

// Member storage limits: a chain holds up to 8 records; a table starts with
// 8 buckets and doubles (at two members a bucket) while it stays within 2^24
// buckets. Growing with its members keeps a lookup a few steps long, so
// filling an object takes time linear in its members up to 32 million (a
// cap of 65536 made two million insertions quadratic); the cap keeps one
// table within 128 MB. The bucket count also fixes the order in which a
// table's members are enumerated (bucket by bucket), which scripts see.
constexpr int32_t member_chain_limit = 8;
constexpr int32_t member_table_min_buckets = 8;
constexpr int32_t member_table_max_buckets = 1 << 24;
constexpr int32_t member_table_load = 2;

// Bit 0 of a member record's flags: the member is a constant.
constexpr int32_t member_constant = 1;

// A bit of an object's flags word: its members are a hash table. Set where a
// table is put in the members field; a table never turns back into a chain.
// While it is clear the members field holds a chain of exactly member_count
// records that ends in the VM's chain end (chain_end_of), so a symbol lookup
// walks it by count, or to the key it has put in the chain end, without a
// type or tag test per record.
constexpr uint32_t object_member_table = 1u << 0;

// A bit of an object's flags word: the object holds, or once held, a member
// that a search by the key's bits alone cannot decide: a constant, a key
// that is not a plain member key (below), or a value that is an accessor
// (a native property or a script Property, is_accessor_member). Set where
// such a record is linked in and where such a value is stored into a
// member (store_member_value), never cleared. While it and
// object_member_table are clear, every record of the chain is a
// non-constant member of a plain key whose value is read and written raw,
// so a search for a plain key compares bits and a search for any other key
// finds nothing, as the full rules would: the quick member paths
// (engine/member_access.h) then test neither the key, nor the record's
// kind, nor the value they find.
constexpr uint32_t object_odd_members = 1u << 1;
// Either bit sends the quick member paths the careful way.
constexpr uint32_t object_searched_with_care = object_member_table | object_odd_members;

// The keys the quick member paths take: the symbols past `prototype`. The
// seeded ones before it (nothing, undefined, null, true, false) and
// `prototype` itself follow the full rules. Symbols are the values from
// symbol_value(0) up to the next tag, so this is one range test.
static_assert(sym_prototype == 6 && sym_nothing == 1);
inline bool is_plain_member_key(value key) {
  constexpr uint64_t first = symbol_value(sym_prototype + 1).bits;
  constexpr uint64_t end = uint64_t(symbol_tag + (1u << 28)) << 32;
  return key.bits - first < end - first;
}

// A member value that is read and written through calls: a native property
// or a script Property. Every value that is no heap reference has a bit set
// above its lowest 48, which is tested first: most values fail there.
inline bool is_accessor_member(value m) {
  if ((m.bits >> 48) != 0 || !is_heap_ref(m)) [[likely]] return false;
  const dispatch* d = record_of(m);
  return d == &native_property_dispatch || d->base == &property_dispatch;
}

// The flags bit a new member record of the key and member flags brings to
// its object; its value brings it too when it is an accessor (noted apart,
// note_accessor_value, so that where the key and flags are known plain
// only the value's test remains).
inline uint32_t odd_member_bit(value key, int32_t flags) {
  return (flags & member_constant) || !is_plain_member_key(key) ? object_odd_members : 0;
}
// The record a member update (`o.k op= e`, `o.k = o.k op e`) read its value
// from, for the write that ends it: the object and the key. The write stores
// through the record while both still match and the value is no accessor:
// the right-hand side may run any code, but only a collection (which moves
// records, and may put another object where the noted one was) or a deleted
// member can take the record from the object, and each forgets the note
// (VM::collect_garbage, object_delete_property); a chain that becomes a
// table keeps its records. Only a store of an accessor value can make the
// member an accessor, and every such store forgets the note too
// (note_accessor_value), so the write tests no record. An object is noted
// only when its writes follow the object or class rules, so a matching note
// also stands for the hook test. One note per thread, kept outside the
// interpreter's locals (it costs the dispatch loop no register): a VM
// collects on the thread that runs its code, as its allocation assumes.
// Each interpreter level clears it as it starts, so a note never outlives
// the VM that made it, and notes of two VMs of one thread differ in their
// objects.
struct member_update_note {
  value obj{};
  value key{};
  value record{};
};
constinit inline thread_local member_update_note member_update{};

inline void forget_member_update() { member_update.obj = value{}; }

inline void note_accessor_value(object_object* o, value v) {
  if (is_accessor_member(v)) [[unlikely]] {
    o->flags |= object_odd_members;
    forget_member_update();
  }
}

// Keys ever linked into a plain Object (record object_dispatch), process-
// wide: a key whose slot (its low 16 bits) is clear is no own member of any
// plain Object. A method call on a plain Object then skips the receiver's
// own members, which seldom hold method names, and searches its class
// first. Classes, namespaces and other object kinds hold their members
// without a note and are always searched. Slots are set wherever a record
// is linked into a plain Object (link_member_without_collecting,
// add_member_record and the copies of clone_object) and never cleared; keys
// that share a slot only make the answer "may hold" more often. Relaxed
// atomics: VMs of other threads set slots too, and a byte store or load is
// all either takes.
inline constexpr uint32_t member_key_slots = 1u << 16;
inline constinit std::atomic<uint8_t> member_key_slot_used[member_key_slots] = {};

inline void note_member_key(value key) {
  member_key_slot_used[uint16_t(key.bits)].store(1, std::memory_order_relaxed);
}
// False when no plain Object holds the key as its own member.
inline bool member_key_may_be_own(value key) {
  return member_key_slot_used[uint16_t(key.bits)].load(std::memory_order_relaxed) != 0;
}

// ---- member records (PropertyTuple: key, value, next) ---------------------
//
// A member's flags are told by its record's type, not by a field: a
// constant member is a PropertyTuple of the constant kind. So a record takes
// 32 bytes, which is what most objects are made of.

enum member_field : int { member_key_field, member_value_field, member_next_field };
constexpr int member_record_fields = 3;
constexpr size_t member_record_size = sizeof(structure_object) + sizeof(value) * member_record_fields;
static_assert(member_record_size == 32);

// The record of constant members: a PropertyTuple in every other respect.
extern const dispatch constant_property_tuple_dispatch;

inline const dispatch* member_record_type(int32_t flags) {
  return (flags & member_constant) ? &constant_property_tuple_dispatch : &property_tuple_dispatch;
}
// Whether a record is that of member records, of either kind.
inline bool is_member_record_kind(const dispatch* d) {
  return d == &property_tuple_dispatch || d == &constant_property_tuple_dispatch;
}
// Whether the value is a member record, of either kind.
inline bool is_member_record(value v) { return is_heap_ref(v) && is_member_record_kind(heap_record(v)); }

// A member record is always a heap reference, whose bits are its address.
inline value* member_fields(value record) {
  return reinterpret_cast<value*>(heap_object_at<char>(record) + sizeof(structure_object));
}
inline value member_key(value record) { return member_fields(record)[member_key_field]; }
inline value member_value(value record) { return member_fields(record)[member_value_field]; }
inline value member_next(value record) { return member_fields(record)[member_next_field]; }

// ---- the end of member chains ----------------------------------------------
//
// An object's chain (and an empty object's members field) ends in its VM's
// chain end (VM::chain_end), a record with the fields of a member record
// outside the heap, and so does each bucket of a table (an empty bucket
// holds the chain end itself). A search for a key by its bits stores the key
// in the chain end's key field and walks until a key matches (search_chain,
// search_bucket): the walk needs no count and no test of the link.
// Its value is always the zero value and its next link leads to itself.
// Before the collector moves anything, reset_chain_end makes it read as a
// forwarding record to itself (the key field is where a forwarding record
// keeps its target; no search runs during a collection): the collector,
// which takes every link it meets to a forwarding record's target, so leaves
// links to it unchanged and never copies it. Walks that visit every
// record stop at the first link that is no member record (is_member_record):
// the chain end, undefined or the zero value; so do the searches that have
// no VM at hand to give the chain end their key.
static_assert(offsetof(broken_heart_object, forward) == sizeof(structure_object) &&
              offsetof(VM::member_chain_end, key) == sizeof(structure_object) &&
              offsetof(VM::member_chain_end, next) ==
                  sizeof(structure_object) + sizeof(value) * member_next_field &&
              sizeof(VM::member_chain_end) == member_record_size);
inline value chain_end_of(VM& vm) { return heap_value(&vm.chain_end); }
inline void reset_chain_end(VM& vm) {
  vm.chain_end.record = &broken_heart_dispatch;
  vm.chain_end.key = chain_end_of(vm);
  vm.chain_end.value_cell = value{};
  vm.chain_end.next = chain_end_of(vm);
}
// The first record of the object's chain (its members in chain state) whose
// key has the key's bits, or the chain end when there is none. The first
// record is tried before the chain end is given the key: most reads find
// their member there. The chain end's key is then a stale one, which may
// match (its value is always the zero value, and its next link leads to
// itself, so a walk that starts at it stops there). The walk is three
// instructions a record: a load of the link, a compare of the key in memory
// and a branch.
inline value search_chain(VM& vm, const object_object* o, value key) {
  const value* at = reinterpret_cast<const value*>(uintptr_t(o->members.bits));
  constexpr int key_word = 1, next_word = 1 + member_next_field;
  if (at[key_word] != key) [[unlikely]] {
    vm.chain_end.key = key;
    do at = reinterpret_cast<const value*>(uintptr_t(at[next_word].bits));
    while (at[key_word] != key);
  }
  return heap_value(at);
}
inline bool member_is_constant(value record) {
  return heap_record(record) == &constant_property_tuple_dispatch;
}
inline int32_t member_flags(value record) { return member_is_constant(record) ? member_constant : 0; }
// Stores a member's value; nothing is stored as undefined. A value that may
// be an accessor is stored by store_member_value (below), which the object's
// flags need.
inline void set_member_value(value record, value v) {
  member_fields(record)[member_value_field] = nothing_to_undefined(v);
}

// ---- object fields -------------------------------------------------------

// Stores a member's value into a record of the object (which has the object
// layout), noting an accessor value in its flags (object_odd_members). Every
// store of a value that may be an accessor into an existing record goes
// through here or through a path that refuses accessor values.
inline void store_member_value(value obj, value record, value v) {
  set_member_value(record, v);
  note_accessor_value(object_at<object_object>(obj), v);
}

inline object_object* object_of(value obj) { return object_at<object_object>(obj); }
inline class_object* class_of(value obj) { return object_at<class_object>(obj); }
inline value object_class(value obj) { return object_of(obj)->cls; }
inline int32_t object_member_count(value obj) { return object_of(obj)->member_count; }

// A native object: its record shares the CObject footprint.
inline bool is_native_object(value v) {
  return is_heap_ref(v) && record_of(v)->size == cobject_dispatch.size;
}

// The collector's scan of the Object fields (class and members), which every
// object-kind record starts with.
void object_scan(VM& vm, value obj);

// The longest chain of class or namespace links a lookup follows: a chain
// that loops (an object made its own prototype's prototype) ends there
// instead of hanging the lookup.
constexpr int max_link_depth = 4096;

// The bucket hash of a member key: symbols by number, Strings by text,
// numbers by their type's hook. Every other heap key shares one hash: such
// keys match only themselves, and their own hashes change when the collector
// moves them (an address) or when their contents change (Bytes), which
// would strand the member in a bucket no lookup visits.
uint32_t member_hash(value key);

// Whether a stored key answers a searched key: the same value; a stored
// float and a searched number of equal value; or two Strings of equal text.
bool member_key_matches(value stored, value searched);

// An Object-kind heap object (Object, Class, Namespace, Math). The fast
// member paths take only these and leave every other value to the general
// rules.
inline bool is_object_kind_ref(value v) {
  return is_heap_ref(v) && record_of(v)->base == &object_dispatch;
}

// A bit of an Object-kind object's flags word: its class field holds an
// Object-kind link (is_object_kind_ref), so a walk up the class chain steps
// past it with one test of a flags word it reads anyway. Set where an
// Object, a Class or a Namespace is made with such a link and where the
// `prototype` write (set_prototype) stores one; cleared there when it stores
// anything else. Other places that fill the class field (native objects)
// leave it clear, which only sends a walk the full way: a clear bit tells
// nothing. Objects keep no other kind of value there and an object never
// changes its kind, so the bit holds until the class field is written
// again; it moves with the object, and a clone gets its own when made.
// Only Object-kind objects ever carry it (other records of the object
// layout keep flags of their own).
constexpr uint32_t object_class_linked = 1u << 3;
// Whether an Object-kind object's class field holds an Object-kind link: the
// bit, else the full test.
inline bool class_link_is_object_kind(const object_object* o) {
  if (o->flags & object_class_linked) [[likely]] return true;
  return is_object_kind_ref(o->cls);
}
// The bit's value for a class field that is to hold the link.
inline uint32_t class_linked_bit(value link) {
  return is_object_kind_ref(link) ? object_class_linked : 0;
}

// A member table keeps its bucket mask (its count less one) in the tuple's
// reserved word, set where the table is made (make_member_table,
// engine/object.cpp): a symbol's bucket is then one load and one and.
inline uint32_t member_table_mask(const tuple_object* table) { return uint32_t(table->reserved); }
// The bucket of a symbol key in a member table: its hash is its number.
inline value* symbol_bucket(tuple_object* table, value key) {
  return tuple_items(table) + (symbol_id_of(key) & member_table_mask(table));
}

// The object's flags word read afresh, for the rare branch of a quick path
// that has tested it against object_searched_with_care: without the fresh
// read the compiler keeps the word in a register for that branch, which
// makes the common test a load and a test instead of one test of memory.
// In that branch one of the two bits is set, so a clear object_odd_members
// alone tells a table with no odd member.
inline uint32_t member_flags_again(const object_object* o) {
  asm volatile("" ::: "memory");
  return o->flags;
}

inline bool has_member_table(const object_object* o) { return (o->flags & object_member_table) != 0; }

// The cell where the chain that may hold a symbol's member starts: the
// object's members field in chain state, the symbol's bucket in table state.
inline const value* symbol_chain_head(value obj, value key) {
  object_object* o = object_of(obj);
  if (has_member_table(o)) return symbol_bucket(object_at<tuple_object>(o->members), key);
  return &o->members;
}

// The member record of a symbol key, or the zero value: in a member table
// (find_in_symbol_table) or in any object. A symbol answers only itself
// (never a number or a String), so the search is one 64-bit comparison per
// record, and its hash is its number. Without the VM at hand the walk cannot
// give the chain end the key: it stops at the first link that is no member
// record (the chain end reads as a forwarding record).
inline value find_in_symbol_table(value table, value key) {
  for (value record = *symbol_bucket(heap_object_at<tuple_object>(table), key);
       is_member_record(record); record = member_next(record))
    if (member_key(record) == key) return record;
  return value{};
}
// The first record of the chain from *head whose key has the key's bits, or
// the chain end when there is none: the walk of search_chain without its
// first-record try, for a table's bucket (most buckets hold one record or
// none, and an empty one is the chain end itself).
inline value search_bucket(VM& vm, const value* head, value key) {
  constexpr int key_word = 1, next_word = 1 + member_next_field;
  vm.chain_end.key = key;
  const value* at = reinterpret_cast<const value*>(uintptr_t(head->bits));
  while (at[key_word] != key) at = reinterpret_cast<const value*>(uintptr_t(at[next_word].bits));
  return heap_value(at);
}
// find_in_symbol_table by the walk to the VM's chain end.
inline value search_symbol_table(VM& vm, value table, value key) {
  return search_bucket(vm, symbol_bucket(heap_object_at<tuple_object>(table), key), key);
}
inline value find_symbol_member(const object_object* o, value key) {
  value record = o->members;
  if (has_member_table(o)) [[unlikely]] return find_in_symbol_table(record, key);
  for (int32_t n = o->member_count; n > 0; --n, record = member_next(record))
    if (member_key(record) == key) return record;
  return value{};
}
inline value find_symbol_member(value obj, value key) { return find_symbol_member(object_of(obj), key); }
// find_symbol_member by the walk to the VM's chain end (search_chain).
inline value find_symbol_member(VM& vm, const object_object* o, value key) {
  value record;
  if (has_member_table(o)) [[unlikely]]
    record = search_symbol_table(vm, o->members, key);
  else
    record = search_chain(vm, o, key);
  return record == chain_end_of(vm) ? value{} : record;
}

// The bucket find_property reports for a symbol key: -1 in chain state.
inline int32_t symbol_member_bucket(value obj, value key) {
  if (!has_member_table(object_of(obj))) return -1;
  auto* table = object_at<tuple_object>(object_of(obj)->members);
  return int32_t(symbol_bucket(table, key) - tuple_items(table));
}

// Any key: the same search with the general key match.
value find_member_any_key(value obj, value key, uint32_t* hash, int32_t* bucket);

// The member record of the key, or the zero value. With `hash` and `bucket`
// the key's hash and its bucket are reported (bucket -1 in chain state),
// ready for object_add_member.
inline value find_property(VM&, value obj, value key, uint32_t* hash = nullptr,
                           int32_t* bucket = nullptr) {
  if (!hash && !bucket && is_symbol(key)) return find_symbol_member(obj, key);
  return find_member_any_key(obj, key, hash, bucket);
}

// A bit of an object's flags word: every symbol key among its members is
// marked in the VM's link_keys (engine/vm.h), and each key added from now on
// is marked as it goes in. The write of a new member tests the objects of
// the receiver's class chain this way instead of searching them; the walk
// sets the bit on each link it meets the first time (mark_link_keys), so
// only objects that serve as classes or namespaces pay for the marks. Set
// once, never cleared; a clone does not inherit it.
constexpr uint32_t object_keys_marked = 1u << 2;

inline uint64_t& link_key_word(VM& vm, value key) {
  return vm.link_keys[(symbol_id_of(key) & (VM::link_key_bits - 1)) / 64];
}
inline uint64_t link_key_bit(value key) { return uint64_t(1) << (symbol_id_of(key) % 64); }
inline void mark_link_key(VM& vm, value key) {
  if (is_symbol(key)) link_key_word(vm, key) |= link_key_bit(key);
}
// False proves that no object with object_keys_marked holds the symbol key.
inline bool link_key_marked(VM& vm, value key) {
  return (link_key_word(vm, key) & link_key_bit(key)) != 0;
}
// Marks every key the object holds and sets its object_keys_marked bit.
// Neither allocates nor collects.
void mark_link_keys(VM& vm, value obj);

// A new member record (next = undefined). May collect; key and v are kept.
value make_property_tuple(VM& vm, value key, value v, int32_t flags);

// Fills the fields of a new member record (next = undefined). `record` is a
// heap reference to fresh bytes: its bits are the address itself.
inline value fill_member_record(value record, value key, value v, int32_t flags) {
  reinterpret_cast<structure_object*>(uintptr_t(record.bits))->record = member_record_type(flags);
  value* f = member_fields(record);
  f[member_key_field] = key;
  f[member_value_field] = nothing_to_undefined(v);
  f[member_next_field] = undefined_value;
  return record;
}

// Makes the record the first of the chain that starts at *head.
inline void link_in_front(value* head, value record) {
  member_fields(record)[member_next_field] = *head;
  *head = record;
}

// object_add_member's every case: a longer chain that becomes a table, a
// table that grows, and a space that must collect first.
void add_member_record(VM& vm, value obj, value key, value v, uint32_t hash, int32_t bucket,
                       int32_t flags);

// Links a new member record in front of the object's chain when the space
// has room without collecting: the one place a chain grows inline, so the
// note and the mark a new member owes (member_key_may_be_own,
// link_key_marked) are made here. False, with nothing changed, when the
// space is full. A caller that has found the key plain, the object's flags
// clear but for object_class_linked and the value no accessor (`plain`)
// leaves the flags as they are: no bit of them can change.
template <bool plain = false>
inline bool link_member_without_collecting(VM& vm, object_object* o, value key, value v,
                                           int32_t flags) {
  value record = try_allocate_unfilled(vm, member_record_size);
  if (!value_is_set(record)) [[unlikely]] return false;
  link_in_front(&o->members, fill_member_record(record, key, v, flags));
  if (o->record == &object_dispatch) note_member_key(key);
  ++o->member_count;
  if constexpr (!plain) {
    o->flags |= odd_member_bit(key, flags);
    note_accessor_value(o, v);
    if (o->flags & object_keys_marked) [[unlikely]] mark_link_key(vm, key);
  }
  return true;
}

// Adds a member that find_property has just failed to find, with the hash
// and bucket it reported. May collect; obj, key and v are kept. The common
// case, a short chain and room in the space, is inline: nothing can move.
inline void object_add_member(VM& vm, value obj, value key, value v, uint32_t hash,
                              int32_t bucket, int32_t flags) {
  if (bucket < 0 && object_of(obj)->member_count < member_chain_limit &&
      link_member_without_collecting(vm, object_of(obj), key, v, flags)) [[likely]]
    return;
  add_member_record(vm, obj, key, v, hash, bucket, flags);
}

// Whether a new own member of the symbol key is all that a write of it can
// come to, decided without calls: the class chain is a few Object-kind
// links, none holds the key and no Class among them has a catch-all, and it
// ends in a value that is no link at all. False sends the write through the
// full rules (engine/member_access.cpp), which then decide the same cases
// alike. A link is searched only when the key's mark (link_key_marked)
// says it may hold the key: field names are seldom the names of methods or
// globals, so most writes search no link at all.
// Without `mark`, a link not marked yet answers false instead of being
// marked: the caller then stays free of calls.
template <bool mark = true>
inline bool chain_leaves_write_to_object(VM& vm, value obj, value key) {
  value link = object_class(obj);
  const uint64_t* word = &link_key_word(vm, key);
  const uint64_t bit = link_key_bit(key);
  for (int depth = 0; depth < 8; ++depth) {
    if (!is_object_kind_ref(link)) return !is_heap_ref(link) && !is_object_ref(link);
    object_object* o = object_of(link);
    if (!(o->flags & object_keys_marked)) [[unlikely]] {
      if (!mark) return false;
      mark_link_keys(vm, link);
    }
    if ((*word & bit) && value_is_set(find_symbol_member(link, key))) return false;
    if (is_class(link) && class_of(link)->catch_all != undefined_value) return false;
    link = o->cls;
  }
  return false;
}

// A class link's proof that its chain leaves every write of a key no marked
// link holds (link_key_marked) to the receiver: the upper bits of the first
// link's flags word hold the VM's chain_stamp of the moment a full walk
// (chain_leaves_write_to_object) found the chain plain, whatever the key.
// What that walk tests for every key can change only where a link's class
// or a catch-all is written, and those places bump the stamp
// (note_chain_change); keys a link gains set their marks, which the proof
// tests afresh. The bits move with the object; a clone does not inherit them.
constexpr uint32_t chain_stamp_shift = 8;
// The proof alone: the chain from the link is Object-kind links that end in
// no link at all, and no Class among them has a catch-all.
inline bool chain_plain(VM& vm, value link) {
  return is_object_kind_ref(link) && (object_of(link)->flags >> chain_stamp_shift) == vm.chain_stamp;
}
inline bool chain_proven(VM& vm, value link, value key) {
  return !link_key_marked(vm, key) && chain_plain(vm, link);
}
// The same for the class link of an object, which its flags may prove
// Object-kind (object_class_linked).
inline bool chain_proven_above(VM& vm, const object_object* o, value key) {
  return !link_key_marked(vm, key) && class_link_is_object_kind(o) &&
         (heap_object_at<object_object>(o->cls)->flags >> chain_stamp_shift) == vm.chain_stamp;
}
// The full walk without marking (chain_leaves_write_to_object<false>); when
// it leaves the write to the object, the proof is stored on the first link.
// Out of line: the quick add stays small.
bool prove_chain_leaves_write(VM& vm, value obj, value key);
// Whether the class's chain is Object-kind links that end in no link at all
// (within the depth the proof walks), so that its instances are plain
// Objects; when no Class among them has a catch-all, the links are marked
// and the proof stored on the class as well.
bool chain_reaches_no_native(VM& vm, value cls);
// Fills the fields of a new Object of the class, without members. `made` is
// a heap reference to fresh bytes: its bits are the address itself.
inline value fill_new_object(VM& vm, value made, value cls) {
  auto* o = reinterpret_cast<object_object*>(uintptr_t(made.bits));
  o->record = &object_dispatch;
  o->flags = class_linked_bit(cls);
  o->member_count = 0;
  o->cls = cls;
  o->members = chain_end_of(vm);
  return made;
}
// A new Object of the class, without members, when the space has room
// without collecting; the zero value otherwise.
inline value try_make_object(VM& vm, value cls) {
  value made = try_allocate_unfilled(vm, sizeof(object_object));
  return value_is_set(made) ? fill_new_object(vm, made, cls) : made;
}

// Every proof made so far stops holding.
inline void note_chain_change(VM& vm) {
  if (vm.chain_stamp < VM::chain_stamp_limit) ++vm.chain_stamp;
}

// What add_member_quickly came to: the member added; the write left to the
// full rules, with nothing changed; or the class chain not proven yet, when
// add_member_after_proof decides (out of line, so that the quick add makes
// no call and its caller keeps no registers across one).
enum class quick_add { added, refused, unproven };

// The write of a member to a plain Object (its record is Object's) when it
// can only add a new own member: the key is a plain member key, the value no
// accessor, the object has no table, no odd member, no marks and room in
// its chain, its class chain leaves the write to it (proven already), and
// the space has room. Nothing changes unless it answers added (also when a
// link is not marked yet: the full rules mark it). Neither calls out nor
// collects.
// Called only once write_plain_member has answered false for the same
// object, key and value: with the flags above it searched the whole chain,
// so the object holds no member of the key unless the value is an accessor,
// which is refused here. The chain is not searched twice.
[[gnu::always_inline]] inline quick_add add_member_quickly(VM& vm, value obj, value key, value v) {
  object_object* o = object_of(obj);
  if (!is_plain_member_key(key) || (o->flags & ~object_class_linked) != 0 ||
      o->member_count >= member_chain_limit || is_accessor_member(v))
    return quick_add::refused;
  if (!chain_proven_above(vm, o, key)) [[unlikely]]
    return quick_add::unproven;
  return link_member_without_collecting<true>(vm, o, key, v, 0) ? quick_add::added
                                                                : quick_add::refused;
}

// add_member_quickly's unproven case: the chain proof is made (and stored)
// when the chain leaves the write to the object, then the member added as
// the quick add would. False, with nothing changed but the proof, when the
// full rules must decide.
bool add_member_after_proof(VM& vm, value obj, value key, value v);

// Removes the first member record that answers the key. A constant member
// raises error_read_only and nothing is removed. True when a member was removed.
bool object_delete_property(VM& vm, value obj, value key);

// Enumeration step (the next hook of objects): position nothing starts, the
// position becomes the record reached (undefined at the end). Mode 1
// answers the key; mode 2 the value, with the key in result register 1.
// Answers nothing at the end.
value object_next(VM& vm, value* position, value obj, int mode);

// ---- making objects ---------------------------------------------------------

// A new Object of the class, without members. May collect; cls is kept.
value make_object(VM& vm, value cls);
// A new Class or Namespace: class = base, the name, the VM's current
// namespace field as its enclosing namespace, no catch-all, no members.
value make_class(VM& vm, value base, value name);
value make_namespace(VM& vm, value base, value name);
// The NEWCLASS step: an undefined base stands for the global scope's
// namespace; a Class when is_class is set, else a Namespace.
value new_class_or_namespace(VM& vm, value base, value name, bool is_class);
// A new Object of the same class with copies of every member record; chains
// are copied front to back and each copy linked in front, so copied chains
// come out reversed.
value clone_object(VM& vm, value obj);

// The name of the object's class when that class is a Class named by a
// symbol; empty otherwise.
tool::wstring class_name_of(value obj);

}  // namespace nlv
