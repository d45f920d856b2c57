// The stream format of compiled script files (kind 1) and of stored data
// (kind 2): the magic "qvf", a kind byte, the version 256, a table of the
// symbols used in the value, then one tagged value. Every number is
// big-endian; every byte goes through the stream's character operations
// except the UTF-8 of string payloads, which goes through its byte ones.
//
// The reader trusts nothing in the stream: every count is taken as elements
// arrive (never allocated up front), nesting is bounded, data streams hold no
// code, objects are plain (no class lookup, no setters), and code is checked
// (engine/code_verifier.h) before anything can run it. A damaged stream makes
// a read answer false; only a wrong header raises an error.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/array.h"
#include "engine/roots.h"
#include "engine/value.h"

namespace nlv {

class stream;
struct scope;

inline constexpr char stored_magic[3] = {'q', 'v', 'f'};
inline constexpr int32_t stored_version = 256;

enum stored_kind : uint8_t { stored_kind_code = 1, stored_kind_data = 2 };

enum stored_tag : uint8_t {
  tag_undefined = 0,
  tag_null = 1,
  tag_true = 2,
  tag_false = 3,
  tag_reference = 4,
  tag_code = 5,
  tag_array = 6,
  tag_object = 7,
  tag_symbol = 8,
  tag_string = 9,
  tag_integer = 10,
  tag_float = 11,
  tag_bytes = 12,
  tag_date = 13,
};

// How deep arrays, objects and code may nest in a stream, written or read:
// deeper values are refused rather than risk the native stack.
inline constexpr int stored_max_depth = 512;

// The Date class plugs itself in here. The maker makes a new Date holding
// the stored ticks (it may collect), false for ticks no Date can hold; the
// reader answers whether a value is a Date and, when it is, its ticks. With
// no maker a date tag is a damaged stream; with no reader no value counts as
// a Date.
using stored_date_maker_fn = bool (*)(VM& vm, int64_t ticks, value* date);
using stored_date_reader_fn = bool (*)(VM& vm, value v, int64_t* ticks);
stored_date_maker_fn& stored_date_maker();
stored_date_reader_fn& stored_date_reader();

// One write: a pre-pass collects the symbols, then the header with the
// symbol table and the value are written.
class write_ctx {
 public:
  write_ctx(VM& vm, stream* out, bool close_stream);
  ~write_ctx();
  write_ctx(const write_ctx&) = delete;
  write_ctx& operator=(const write_ctx&) = delete;

  // The pre-pass; false when the value nests too deep to be written.
  bool collect(value v);
  void clear_refs() { refs_.clear(); }
  bool write_header(uint8_t kind);
  // False at the first value that cannot be written or byte the stream
  // refuses; what was written before stays.
  bool write_value(value v);

 private:
  bool collect_at(value v, int depth);
  bool write_at(value v, int depth);
  bool write_code(value code, int depth);
  bool write_bytecode(value bytes);
  bool put_byte(int b);
  bool put_int32(int32_t n);
  bool put_int64(int64_t n);
  int32_t symbol_number(value sym);

  VM& vm_;
  stream* out_;
  bool close_stream_;
  std::vector<value> symbols_;
  std::unordered_map<uint64_t, int32_t> symbol_numbers_;
  // Arrays and objects by address: nothing here allocates, so addresses
  // hold for the whole write.
  std::unordered_map<uint64_t, int32_t> refs_;
};

// One read. Arrays and objects read so far are kept current across
// collections; values being built stay on the operand stack.
class read_ctx {
 public:
  read_ctx(VM& vm, stream* in, bool close_stream, uint8_t kind);
  ~read_ctx();
  read_ctx(const read_ctx&) = delete;
  read_ctx& operator=(const read_ctx&) = delete;

  bool read_symbol_table();
  // One tag that must be the code tag, the code, checked, then a function
  // of it that runs in the scope's namespace as a module compiled there
  // does: its definitions and classes belong to that namespace.
  bool read_code(value* function, const scope& s);
  bool read_value(value* out);

 private:
  bool read_at(value* out, int depth);
  bool read_array(value* out, int depth);
  bool read_object(value* out, int depth);
  bool read_compiled_code(value* out, int depth);
  bool read_string(value* out);
  bool read_bytes(value* out);
  bool get_byte(int* b);
  bool get_int32(int32_t* n);
  bool get_int64(int64_t* n);
  bool get_count(int32_t* n);

  VM& vm_;
  stream* in_;
  bool close_stream_;
  uint8_t kind_;
  std::vector<value> symbols_;
  tool::array<value> refs_;
  vector_GC_protector refs_guard_;
};

// A kind-2 stream of the value; true when every byte was accepted.
bool store_value(VM& vm, value v, stream& out);
// Reads a kind-2 stream into *out. A wrong magic or kind raises
// error_bad_bytecode with "input stream", a wrong version error_bad_version;
// a damaged body answers false and leaves *out alone.
bool read_stored_value(VM& vm, value* out, stream& in);
// Whether the first eight bytes are the header of a kind-1 stream. With
// `raise` a wrong header closes and releases the stream and raises
// error_bad_bytecode (with the stream's name) or error_bad_version.
bool check_code_header(VM& vm, stream& in, bool raise);

}  // namespace nlv
