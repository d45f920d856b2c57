// The native API table: one static, read-only array of the slot functions
// in their published order.
#include "engine/native_api_slots.h"

namespace nolvek {

namespace {

// The initializer is positional, so an entry's place alone decides which slot it fills: counting
// from 0, create_vm is slot 0, is_int is 8, throw_error is 58 and get_vm_user_data is 72. Swapping
// two entries of the same signature, such as is_int and is_float, still compiles and silently
// gives callers the wrong function. With constinit the table is filled before any dynamic
// initializer runs.
constinit const nolvek_native_api table = {
    create_vm,         destroy_vm,        invoke_gc,
    set_std_streams,   set_file_digests,  get_current_vm,
    get_global_ns,     get_current_ns,    is_int,
    is_float,          is_symbol,         is_string,
    is_array,          is_object,         is_native_object,
    is_function,       is_native_function, is_instance_of,
    is_undefined,      is_nothing,        is_null,
    is_true,           is_false,          is_class,
    is_error,          is_bytes,          get_int_value,
    get_float_value,   get_bool_value,    get_symbol_value,
    get_string_value,  get_bytes,         nothing_value,
    undefined_value,   null_value,        bool_value,
    int_value,         float_value,       string_value,
    symbol_value,      bytes_value,       to_string,
    define_class,      create_object,     set_prop,
    get_prop,          for_each_prop,     get_instance_data,
    set_instance_data, create_array,      set_elem,
    get_elem,          set_array_size,    get_array_size,
    eval_stream,       eval_string,       call,
    load_compiled,     throw_error,       get_arg_count,
    get_arg_n,         get_value_by_path, pin,
    unpin,             native_function_value, native_property_value,
    run_in_vm_thread,  set_nth_retval,    get_length,
    get_next,          get_next_key_value, set_vm_user_data,
    get_vm_user_data,
};

}  // namespace

// The table has static storage, so callers get the same address on each call and must not free it.
const nolvek_native_api* get_native_api() { return &table; }

}  // namespace nolvek
