// The writer and the reader of compiled and stored streams.
#include "engine/stored_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/utf8.h"
#include "engine/bytes.h"
#include "engine/code_verifier.h"
#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/object.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Arrays and code grow toward their stored size by at most this many
// elements at a time, so a count that the stream cannot back costs no more
// memory than the bytes actually read.
constexpr int32_t read_chunk = 4096;

// These four values also answer is_symbol but have tags of their own in the stream, so they must
// stay out of the symbol table.
bool is_writable_symbol(value v) {
  return is_symbol(v) && v != undefined_value && v != null_value && v != true_value && v != false_value;
}

}  // namespace

// The slot is handed out by reference for other code to fill. While it is null, read_at refuses a
// stream that contains a date.
stored_date_maker_fn& stored_date_maker() {
  static stored_date_maker_fn maker = nullptr;
  return maker;
}

stored_date_reader_fn& stored_date_reader() {
  static stored_date_reader_fn reader = nullptr;
  return reader;
}

// ---- writer -----------------------------------------------------------------

write_ctx::write_ctx(VM& vm, stream* out, bool close_stream) : vm_(vm), out_(out), close_stream_(close_stream) {}

write_ctx::~write_ctx() {
  if (close_stream_ && out_) out_->close_and_release();
}

bool write_ctx::put_byte(int b) { return out_->put(b & 0xFF); }

// The most significant byte goes first, as get_int32 expects: 258 is written as 0, 0, 1, 2.
bool write_ctx::put_int32(int32_t n) {
  uint32_t u = uint32_t(n);
  for (int shift = 24; shift >= 0; shift -= 8)
    if (!put_byte(int(u >> shift))) return false;
  return true;
}

bool write_ctx::put_int64(int64_t n) {
  uint64_t u = uint64_t(n);
  for (int shift = 56; shift >= 0; shift -= 8)
    if (!put_byte(int(u >> shift))) return false;
  return true;
}

// A symbol's number is its position in symbols_, which is also its position in the table that
// write_header writes. A symbol met again keeps its first number.
int32_t write_ctx::symbol_number(value sym) {
  auto [it, added] = symbol_numbers_.try_emplace(sym.bits, int32_t(symbols_.size()));
  if (added) symbols_.push_back(sym);
  return it->second;
}

bool write_ctx::collect(value v) { return collect_at(v, 0); }

// The first pass over the value: the header holds the symbol table and precedes the value, so
// every symbol must be numbered before a byte is written. Here refs_ serves as the set of
// containers already visited, which ends cycles. CompiledCode is not entered in it, so code met
// twice is walked twice.
bool write_ctx::collect_at(value v, int depth) {
  if (depth > stored_max_depth) return false;
  if (is_compiled_code(v)) {
    for (int32_t i = 0, n = tuple_count(v); i < n; ++i)
      if (!collect_at(tuple_get(v, i), depth + 1)) return false;
  } else if (is_array(v)) {
    if (!refs_.try_emplace(v.bits, int32_t(refs_.size())).second) return true;
    for (int32_t i = 0; i < array_size(vm_, v); ++i)
      if (!collect_at(array_get(vm_, v, i), depth + 1)) return false;
  } else if (is_object_kind_ref(v)) {
    if (!refs_.try_emplace(v.bits, int32_t(refs_.size())).second) return true;
    // nothing_value asks object_next for the first member. After that position holds the current
    // member's record, from which key and value are taken, until nothing_value comes back at the
    // end.
    value position = nothing_value;
    while (object_next(vm_, &position, v, 1) != nothing_value) {
      if (!collect_at(member_key(position), depth + 1)) return false;
      if (!collect_at(member_value(position), depth + 1)) return false;
    }
  } else if (is_writable_symbol(v)) {
    symbol_number(v);
  }
  return true;
}

// Names are written with a length and no terminator, so a name may contain any byte. The table's
// size is fixed here, which is why collect has to come first.
bool write_ctx::write_header(uint8_t kind) {
  for (char c : stored_magic)
    if (!put_byte(c)) return false;
  if (!put_byte(kind) || !put_int32(stored_version) || !put_int32(int32_t(symbols_.size()))) return false;
  for (value sym : symbols_) {
    const char* name = symbol_name_chars(sym);
    int length = symbol_name_length(sym);
    if (!put_int32(length)) return false;
    for (int i = 0; i < length; ++i)
      if (!put_byte(uint8_t(name[i]))) return false;
  }
  return true;
}

bool write_ctx::write_value(value v) { return write_at(v, 0); }

// Loaded code is written as it was compiled.
bool write_ctx::write_bytecode(value bytes) {
  // The length written is that of the copy answered by bytecode_as_compiled, which need not be the
  // length of the bytes in memory.
  std::vector<uint8_t> code = bytecode_as_compiled(bytes);
  if (!put_byte(tag_bytes) || !put_int32(int32_t(code.size()))) return false;
  for (uint8_t b : code)
    if (!put_byte(b)) return false;
  return true;
}

// The bytecode element alone needs special treatment; the rest, nested code included, goes through
// write_at. Code takes no reference number, and read_compiled_code accordingly adds nothing to its
// refs_.
bool write_ctx::write_code(value code, int depth) {
  int32_t n = tuple_count(code);
  if (!put_byte(tag_code) || !put_int32(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    value element = tuple_get(code, i);
    bool ok = i == code_bytecode && is_bytes(element) ? write_bytecode(element) : write_at(element, depth + 1);
    if (!ok) return false;
  }
  return true;
}

// Writes a tag and then the contents. The order of the tests matters: undefined, null, true and
// false would otherwise be taken by the symbol case and get a table number. A value of a kind
// without a tag fails only here, when the header and the parts before it are already in the
// stream.
bool write_ctx::write_at(value v, int depth) {
  if (depth > stored_max_depth) return false;
  if (v == undefined_value) return put_byte(tag_undefined);
  if (v == null_value) return put_byte(tag_null);
  if (v == true_value) return put_byte(tag_true);
  if (v == false_value) return put_byte(tag_false);
  if (is_compiled_code(v)) return write_code(v, depth);
  if (is_array(v)) {
    if (auto it = refs_.find(v.bits); it != refs_.end()) return put_byte(tag_reference) && put_int32(it->second);
    // The number is taken before the elements are written, so an array that contains itself ends
    // in a reference to its own number. Arrays and objects share one count: in an outer array
    // holding the same inner array twice, the outer is 0, the inner is 1, and the second
    // occurrence is written as reference 1.
    refs_.emplace(v.bits, int32_t(refs_.size()));
    int32_t n = array_size(vm_, v);
    if (!put_byte(tag_array) || !put_int32(n)) return false;
    for (int32_t i = 0; i < n && i < array_size(vm_, v); ++i)
      if (!write_at(array_get(vm_, v, i), depth + 1)) return false;
    return true;
  }
  // A Date is a native object: asked before the objects.
  int64_t ticks;
  if (stored_date_reader() && stored_date_reader()(vm_, v, &ticks)) return put_byte(tag_date) && put_int64(ticks);
  if (is_object_kind_ref(v)) {
    if (auto it = refs_.find(v.bits); it != refs_.end()) return put_byte(tag_reference) && put_int32(it->second);
    refs_.emplace(v.bits, int32_t(refs_.size()));
    // The undefined tag fills the place of the class, where read_object accepts nothing else. The
    // count must equal the number of members the loop below visits, because the reader takes
    // exactly that many pairs.
    if (!put_byte(tag_object) || !put_byte(tag_undefined) || !put_int32(object_member_count(v))) return false;
    value position = nothing_value;
    while (object_next(vm_, &position, v, 1) != nothing_value) {
      if (!write_at(member_key(position), depth + 1)) return false;
      if (!write_at(member_value(position), depth + 1)) return false;
    }
    return true;
  }
  // collect has already numbered this symbol. A number first given out here would lie beyond the
  // table in the header, and the reader would refuse it.
  if (is_symbol(v)) return put_byte(tag_symbol) && put_int32(symbol_number(v));
  if (is_string(v)) {
    // The count is in UTF-16 units, not in bytes or characters. Each unit is encoded by itself, so
    // a character made of a surrogate pair counts as two, and read_string rebuilds it unit by
    // unit.
    int32_t n = string_length(v);
    if (!put_byte(tag_string) || !put_int32(n)) return false;
    const char16_t* units = string_chars(v);
    for (int32_t i = 0; i < n; ++i)
      if (!tool::utf8_put(*out_, units[i])) return false;
    return true;
  }
  if (is_int(v)) return put_byte(tag_integer) && put_int32(int_of(v));
  // The 64 bits of the double are stored as they are, so no digits are lost to rounding.
  if (is_float(v)) return put_byte(tag_float) && put_int64(int64_t(std::bit_cast<uint64_t>(float_of(v))));
  if (is_bytes(v)) {
    int32_t n = bytes_length(v);
    if (!put_byte(tag_bytes) || !put_int32(n)) return false;
    const uint8_t* data = bytes_data(v);
    for (int32_t i = 0; i < n; ++i)
      if (!put_byte(data[i])) return false;
    return true;
  }
  return false;
}

// ---- reader -----------------------------------------------------------------

read_ctx::read_ctx(VM& vm, stream* in, bool close_stream, uint8_t kind)
    : vm_(vm), in_(in), close_stream_(close_stream), kind_(kind), refs_guard_(&vm, &refs_) {}

read_ctx::~read_ctx() {
  if (close_stream_ && in_) in_->close_and_release();
}

bool read_ctx::get_byte(int* b) {
  int c = in_->get();
  if (c < 0) return false;
  *b = c & 0xFF;
  return true;
}

bool read_ctx::get_int32(int32_t* n) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) {
    int b;
    if (!get_byte(&b)) return false;
    u = u << 8 | uint32_t(b);
  }
  *n = int32_t(u);
  return true;
}

bool read_ctx::get_int64(int64_t* n) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) {
    int b;
    if (!get_byte(&b)) return false;
    u = u << 8 | uint64_t(b);
  }
  *n = int64_t(u);
  return true;
}

// A negative count is refused here, so the loops and allocations that use it need no check of
// their own.
bool read_ctx::get_count(int32_t* n) { return get_int32(n) && *n >= 0; }

bool read_ctx::read_symbol_table() {
  int32_t n;
  if (!get_count(&n)) return false;
  symbols_.clear();
  // The name grows with the bytes that arrive instead of being reserved from the stated length, so
  // a huge length in a short stream fails at the end of the input without a huge allocation.
  std::string name;
  for (int32_t i = 0; i < n; ++i) {
    int32_t length;
    if (!get_count(&length)) return false;
    name.clear();
    for (int32_t k = 0; k < length; ++k) {
      int b;
      if (!get_byte(&b)) return false;
      name.push_back(char(b));
    }
    // An empty name still works, although a zero length means "up to the terminator" to this call:
    // data() then points at the terminator.
    symbols_.push_back(symbol_value_of_chars(name.data(), int(name.size())));
  }
  return true;
}

bool read_ctx::read_value(value* out) { return read_at(out, 0); }

// Answers false for malformed or truncated input. The functions that push onto the VM stack drop
// their cells before passing such a failure on, so the stack is balanced on every false return.
bool read_ctx::read_at(value* out, int depth) {
  if (depth > stored_max_depth) return false;
  int tag;
  if (!get_byte(&tag)) return false;
  switch (tag) {
    case tag_undefined:
      *out = undefined_value;
      return true;
    case tag_null:
      *out = null_value;
      return true;
    case tag_true:
      *out = true_value;
      return true;
    case tag_false:
      *out = false_value;
      return true;
    case tag_reference: {
      int32_t index;
      // An index can name only a container whose reading has at least begun. It may still be in
      // the middle of being filled, which is how cycles are restored. refs_guard_ keeps these
      // entries current when a collection moves the containers.
      if (!get_int32(&index) || index < 0 || index >= refs_.size()) return false;
      *out = refs_[index];
      return true;
    }
    case tag_code:
      // Code is accepted only in a stream opened as code; inside stored data the tag makes the
      // whole read fail.
      return kind_ == stored_kind_code && read_compiled_code(out, depth);
    case tag_array:
      return read_array(out, depth);
    case tag_object:
      return read_object(out, depth);
    case tag_symbol: {
      int32_t number;
      if (!get_int32(&number) || number < 0 || size_t(number) >= symbols_.size()) return false;
      *out = symbols_[size_t(number)];
      return true;
    }
    case tag_string:
      return read_string(out);
    case tag_integer: {
      int32_t i;
      if (!get_int32(&i)) return false;
      *out = int_value(i);
      return true;
    }
    case tag_float: {
      int64_t bits;
      if (!get_int64(&bits)) return false;
      *out = float_value(std::bit_cast<double>(uint64_t(bits)));
      return true;
    }
    case tag_bytes:
      return read_bytes(out);
    case tag_date: {
      int64_t ticks;
      return stored_date_maker() && get_int64(&ticks) && stored_date_maker()(vm_, ticks, out);
    }
    default:
      return false;
  }
}

bool read_ctx::read_array(value* out, int depth) {
  int32_t n;
  if (!get_count(&n)) return false;
  value array = make_array(vm_, std::min(n, read_chunk));
  // The container is numbered before its elements are read, in step with the writer. Numbering it
  // afterwards would shift every reference inside it.
  refs_.push_or_throw(array);
  vm_.check_stack(1);
  // Reading elements may collect and move the array, so from here on it is reached through the
  // stack cell and not through the local variable.
  vm_.push(array);
  for (int32_t i = 0; i < n; ++i) {
    if (i == array_size(vm_, vm_.stack_top())) {
      // Grows by half, but by at least read_chunk and never past n. For n = 20000 the sizes are
      // 4096, 8192, 12288, 18432 and 20000, so the array ends at exactly n elements.
      int32_t grown = i + std::min(n - i, std::max(i / 2, read_chunk));
      array_resize(vm_, vm_.stack_top(), grown);
    }
    value element;
    if (!read_at(&element, depth + 1)) {
      vm_.drop(1);
      return false;
    }
    array_set(vm_, vm_.stack_top(), i, element);
  }
  *out = vm_.pop();
  return true;
}

bool read_ctx::read_object(value* out, int depth) {
  value cls;
  int32_t n;
  // Only plain objects: a stream that names a class is not one this
  // system wrote, and making instances from it would run their setters.
  if (!read_at(&cls, depth + 1) || cls != undefined_value || !get_count(&n)) return false;
  value obj = make_object(vm_, undefined_value);
  refs_.push_or_throw(obj);
  // Two cells: the object, and the key that waits while its member's value is read.
  vm_.check_stack(2);
  vm_.push(obj);
  for (int32_t i = 0; i < n; ++i) {
    value key, member;
    if (!read_at(&key, depth + 1) || key == nothing_value) {
      vm_.drop(1);
      return false;
    }
    // Reading the member may collect, so the key waits on the stack and is popped again at its
    // current address.
    vm_.push(key);
    if (!read_at(&member, depth + 1)) {
      vm_.drop(2);
      return false;
    }
    key = vm_.pop();
    value target = vm_.stack_top();
    uint32_t hash;
    int32_t bucket;
    // A key that occurs twice in the stream does not add a second member; the later value replaces
    // the earlier one. For a new key, the hash and bucket found here are passed on to
    // object_add_member.
    value record = find_property(vm_, target, key, &hash, &bucket);
    if (is_heap_ref(record))
      store_member_value(target, record, member);
    else
      object_add_member(vm_, target, key, member, hash, bucket, 0);
  }
  *out = vm_.pop();
  return true;
}

bool read_ctx::read_compiled_code(value* out, int depth) {
  int32_t n;
  // Literal operands are 16-bit: a longer tuple cannot be addressed.
  if (!get_count(&n) || n < code_first_literal || n > code_first_literal + 0x10000) return false;
  vm_.check_stack(1);
  // The elements gather in an array first, because a tuple has to be made at its full size, before
  // the stream has shown that it holds that many.
  vm_.push(make_array(vm_, std::min(n, read_chunk)));
  for (int32_t i = 0; i < n; ++i) {
    // Doubles up to n: for n = 10000 the sizes are 4096, 8192 and 10000. When n is at most
    // read_chunk, the array has its full size from the start.
    if (i == array_size(vm_, vm_.stack_top())) array_resize(vm_, vm_.stack_top(), std::min(n, 2 * i));
    value element;
    if (!read_at(&element, depth + 1)) {
      vm_.drop(1);
      return false;
    }
    array_set(vm_, vm_.stack_top(), i, element);
  }
  // Making the tuple may collect, so the array stays on the stack until this is done. After the
  // pop both are held only in local variables, and nothing may allocate until the elements are
  // copied.
  value code = make_tuple(vm_, &compiled_code_dispatch, n);
  value elements = vm_.pop();
  for (int32_t i = 0; i < n; ++i) tuple_set(code, i, array_get(vm_, elements, i));
  *out = code;
  return true;
}

bool read_ctx::read_string(value* out) {
  int32_t n;
  if (!get_count(&n)) return false;
  // The units are collected in native memory, so the string is made once, at its final length. An
  // empty list has no first unit to point at, hence the literal in that case.
  tool::array<char16_t> units;
  for (int32_t i = 0; i < n; ++i) {
    int unit = tool::utf8_get(*in_);
    if (unit < 0) return false;
    units.push_or_throw(char16_t(unit));
  }
  *out = make_string(vm_, units.size() ? &units[0] : u"", units.size());
  return true;
}

bool read_ctx::read_bytes(value* out) {
  int32_t n;
  if (!get_count(&n)) return false;
  // Filled byte by byte for the same reason as a symbol name: the stated length is not believed
  // until the bytes have come.
  std::vector<uint8_t> data;
  for (int32_t i = 0; i < n; ++i) {
    int b;
    if (!get_byte(&b)) return false;
    data.push_back(uint8_t(b));
  }
  *out = make_bytes(vm_, data.data(), n);
  return true;
}

// Expects the header and the symbol table to have been read already, since the symbol tags in the
// code index that table. The outermost value must be code; any other tag answers false.
bool read_ctx::read_code(value* function, const scope& s) {
  int tag;
  value code;
  if (!get_byte(&tag) || tag != tag_code || !read_compiled_code(&code, 0)) return false;
  // Verification must come before fusing and before a function exists, so that code which fails it
  // is neither rewritten nor made callable.
  if (!verify_compiled_code(code)) return false;
  vm_.check_stack(1);
  vm_.push(code);
  // Fusing receives the address of the stack cell, and the function is then made from stack_top,
  // so both work with the code wherever a collection has put it.
  fuse_compiled_code(vm_, &vm_.sp[0]);
  value fn = make_function(vm_, vm_.stack_top(), undefined_value, s.ns, s.ns);
  vm_.drop(1);
  *function = fn;
  return true;
}

// ---- entry points -----------------------------------------------------------

bool store_value(VM& vm, value v, stream& out) {
  write_ctx w(vm, &out, false);
  if (!w.collect(v)) return false;
  // Without this, write_value would find the top container already in refs_ and write a reference
  // to it instead of its contents.
  w.clear_refs();
  return w.write_header(stored_kind_data) && w.write_value(v);
}

namespace {

// The magic and the kind, compared one at a time up to the first that
// differs; then the version.
enum class header_state { good, bad_magic, bad_version };

// A stream that ends within the magic or the kind counts as bad magic, since get answers a
// negative number there. One that ends within the version is a bad version reported as -1. With
// bad magic the version is left unset, so callers must not use it.
header_state read_header(stream& in, uint8_t kind, int32_t* version) {
  for (char c : stored_magic)
    if (in.get() != uint8_t(c)) return header_state::bad_magic;
  if (in.get() != kind) return header_state::bad_magic;
  uint32_t u = 0;
  *version = -1;
  for (int i = 0; i < 4; ++i) {
    int b = in.get();
    if (b < 0) return header_state::bad_version;
    u = u << 8 | uint32_t(b & 0xFF);
  }
  *version = int32_t(u);
  return *version == stored_version ? header_state::good : header_state::bad_version;
}

}  // namespace

bool read_stored_value(VM& vm, value* out, stream& in) {
  int32_t version;
  // The cases have no break because throw_error does not return.
  switch (read_header(in, stored_kind_data, &version)) {
    case header_state::bad_magic:
      vm.throw_error(error_bad_bytecode, u"input stream");
    case header_state::bad_version:
      vm.throw_error(error_bad_version, version);
    case header_state::good:
      break;
  }
  read_ctx r(vm, &in, false, stored_kind_data);
  value v;
  // The symbol table must be read first, both for its place in the stream and because symbol tags
  // index it. On false the caller's out is left untouched.
  if (!r.read_symbol_table() || !r.read_value(&v)) return false;
  *out = v;
  return true;
}

bool check_code_header(VM& vm, stream& in, bool raise) {
  int32_t version;
  header_state state = read_header(in, stored_kind_code, &version);
  if (state == header_state::good) return true;
  // Without raise the stream stays open for the caller, but the header bytes read so far are used
  // up.
  if (!raise) return false;
  const char16_t* n = in.name();
  // The name is copied before the stream that supplied it is closed and released, because the
  // error message still needs it.
  tool::wstring name(n ? n : u"");
  in.close_and_release();
  if (state == header_state::bad_magic) vm.throw_error(error_bad_bytecode, name);
  vm.throw_error(error_bad_version, version);
}

}  // namespace nlv
