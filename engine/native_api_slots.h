// The functions behind the native API table, one per slot, under the names
// the table's slots carry. Only the table and the engine's tests refer to
// them by name; everyone else goes through the table.
#pragma once

#include "engine/nolvek_api.h"

namespace nolvek {

using value_t = nolvek_value;

// 0-7: VMs, streams, namespaces
nolvek_vm* create_vm(uint32_t features, uint32_t heap_size, uint32_t heap_increment);
void destroy_vm(nolvek_vm* vm);
void invoke_gc(nolvek_vm* vm);
void set_std_streams(nolvek_vm* vm, nolvek_stream* in, nolvek_stream* out, nolvek_stream* err);
nolvek_vm* set_file_digests(nolvek_vm* vm, const nolvek_digest_list* digests);
nolvek_vm* get_current_vm();
value_t get_global_ns(nolvek_vm* vm);
value_t get_current_ns(nolvek_vm* vm);
// 8-25: type tests
bool is_int(value_t v);
bool is_float(value_t v);
bool is_symbol(value_t v);
bool is_string(value_t v);
bool is_array(value_t v);
bool is_object(value_t v);
bool is_native_object(value_t v);
bool is_function(value_t v);
bool is_native_function(value_t v);
// Takes no VM, so a cls that is not a class answers false here, where the script's instanceof
// would raise.
bool is_instance_of(value_t obj, value_t cls);
bool is_undefined(value_t v);
bool is_nothing(value_t v);
bool is_null(value_t v);
bool is_true(value_t v);
bool is_false(value_t v);
bool is_class(nolvek_vm* vm, value_t v);
bool is_error(value_t v);
bool is_bytes(value_t v);
// 26-31: readers
bool get_int_value(value_t v, int* out);
// Accepts an int as well as a float: the int 3 reads as 3.0.
bool get_float_value(value_t v, double* out);
bool get_bool_value(value_t v, bool* out);
bool get_symbol_value(value_t v, const char** out);
bool get_string_value(value_t v, const char16_t** chars, uint32_t* length);
bool get_bytes(value_t v, const unsigned char** data, uint32_t* length);
// 32-41: makers
value_t nothing_value();
value_t undefined_value();
value_t null_value();
value_t bool_value(bool b);
value_t int_value(int i);
value_t float_value(double d);
// A length of 0 means that text ends in a zero character and is to be measured. A null text gives
// an empty string.
value_t string_value(nolvek_vm* vm, const char16_t* text, uint32_t length);
value_t symbol_value(const char* name);
value_t bytes_value(nolvek_vm* vm, const unsigned char* data, uint32_t length);
value_t to_string(nolvek_vm* vm, value_t v);
// 42-53: classes, objects, arrays
value_t define_class(nolvek_vm* vm, const nolvek_class_def* def, value_t ns);
// A zero cls makes a plain object. A cls that is neither a Type object nor a class that yields a
// derived instance answers null.
value_t create_object(nolvek_vm* vm, value_t cls);
bool set_prop(nolvek_vm* vm, value_t obj, value_t key, value_t v);
// A member that is not found answers undefined, which looks the same as a member that holds
// undefined.
value_t get_prop(nolvek_vm* vm, value_t obj, value_t key);
// The callback gets each key and value, and stops the walk by answering false; the function still
// answers true then. It answers false only for a null callback or a value that is no object.
bool for_each_prop(nolvek_vm* vm, value_t obj, nolvek_prop_callback callback, void* tag);
void* get_instance_data(value_t obj);
// Does nothing for a value that is not a native object, and nothing for a Type object, whose data
// word must stay the record it stands for.
void set_instance_data(value_t obj, void* data);
value_t create_array(nolvek_vm* vm, uint32_t n);
// Never grows the array: with size 3, index 2 is stored and index 3 answers false. The nothing
// value is stored as undefined.
bool set_elem(nolvek_vm* vm, value_t arr, uint32_t i, value_t v);
// A bad index or a value that is not an array answers the nothing value.
value_t get_elem(nolvek_vm* vm, value_t arr, uint32_t i);
value_t set_array_size(nolvek_vm* vm, value_t arr, uint32_t n);
// Answers 0 for a value that is not an array, the same as for an empty array.
uint32_t get_array_size(nolvek_vm* vm, value_t arr);
// 54-57: running code
bool eval_stream(nolvek_vm* vm, value_t ns, nolvek_stream* in, bool template_mode, value_t* result);
bool eval_string(nolvek_vm* vm, value_t ns, const char16_t* text, uint32_t length, value_t* result);
bool call(nolvek_vm* vm, value_t self, value_t fn, const value_t* argv, uint32_t argc, value_t* result);
bool load_compiled(nolvek_vm* vm, const char16_t* path);
// 58-72: native calls, pins, threads, results, enumeration, user data
void throw_error(nolvek_vm* vm, const char16_t* message);
uint32_t get_arg_count(nolvek_vm* vm);
value_t get_arg_n(nolvek_vm* vm, uint32_t n);
bool get_value_by_path(nolvek_vm* vm, value_t* out, const char* path);
void pin(nolvek_vm* vm, nolvek_pvalue* holder);
void unpin(nolvek_pvalue* holder);
value_t native_function_value(nolvek_vm* vm, nolvek_method_def* entry);
value_t native_property_value(nolvek_vm* vm, nolvek_prop_def* entry);
bool run_in_vm_thread(nolvek_vm* vm, nolvek_vm_callback callback, void* prm);
bool set_nth_retval(nolvek_vm* vm, int n, value_t v);
uint32_t get_length(nolvek_vm* vm, value_t v);
// Start with *pos at zero and pass the same variable back unchanged until the answer is false. The
// position is written back even on the call that finds the end, and elem may be null.
bool get_next(nolvek_vm* vm, value_t* coll, value_t* pos, value_t* elem);
// The key comes before the value here, while the shared enumerate helper takes the value first.
bool get_next_key_value(nolvek_vm* vm, value_t* coll, value_t* pos, value_t* key, value_t* val);
bool set_vm_user_data(nolvek_vm* vm, void* data);
void* get_vm_user_data(nolvek_vm* vm);

// The table itself (the host shell's getter answers the same address).
const nolvek_native_api* get_native_api();

}  // namespace nolvek
