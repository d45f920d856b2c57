/* The native API: the one table through which native code outside the
 * engine (the host, the bindings and plug-in libraries) reaches a VM, and
 * the records that cross it. This header is all a plug-in needs.
 *
 * The slot order and every record layout are a published contract: plug-ins
 * built against one release index the table of another. The static
 * assertions at the end pin them.
 *
 * Values are 64-bit script values; the all-zero value means "no value" and
 * fails every type test. Text is UTF-16 in char16_t. A plug-in exports
 *     extern "C" void NolvekLibraryInit(nolvek_vm* vm, const nolvek_native_api* api);
 * and is loaded from the program's folder by `include library "name"`.
 *
 * Script errors travel as C++ exceptions through the slots that run script
 * code or member hooks (42 to 45, 52, 69, 70): plug-ins are C++ built with
 * the same compiler and runtime as the program, with exceptions on. Inside a
 * native method that is the normal way back to the interpreter. A native
 * that fails records its message with slot 58 and returns undefined.
 *
 * Handler functions receive the VM as a pointer; the engine declares the same
 * functions with a reference and its one-word value type, which the
 * platform's calling convention passes identically. */
#ifndef NOLVEK_API_H
#define NOLVEK_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace nlv {
class VM;
}
typedef nlv::VM nolvek_vm;
extern "C" {
#else
#include <stdbool.h>
#include <uchar.h>
typedef struct nolvek_vm nolvek_vm;
#endif

typedef uint64_t nolvek_value;

/* ---- native entries ---------------------------------------------------- */

/* Without user data a method reads `this` and its arguments through slots
 * 59 and 60; with user data it receives `this` and the user data. */
typedef nolvek_value (*nolvek_method_fn)(nolvek_vm* vm);
typedef nolvek_value (*nolvek_method_data_fn)(nolvek_vm* vm, nolvek_value self, void* user_data);
typedef nolvek_value (*nolvek_getter_fn)(nolvek_vm* vm, nolvek_value obj);
typedef nolvek_value (*nolvek_getter_data_fn)(nolvek_vm* vm, nolvek_value obj, void* user_data);
typedef void (*nolvek_setter_fn)(nolvek_vm* vm, nolvek_value obj, nolvek_value v);
typedef void (*nolvek_setter_data_fn)(nolvek_vm* vm, nolvek_value obj, nolvek_value v,
                                      void* user_data);

/* The type field is stamped by the engine; tables end at a null name. */
typedef struct nolvek_method_def {
  const void* type;
  const char* name;
  union {
    nolvek_method_fn plain;
    nolvek_method_data_fn with_data;
  } handler;
  void* user_data;
} nolvek_method_def;

typedef struct nolvek_prop_def {
  const void* type;
  const char* name;
  union {
    nolvek_getter_fn plain;
    nolvek_getter_data_fn with_data;
  } getter; /* null: write-only */
  union {
    nolvek_setter_fn plain;
    nolvek_setter_data_fn with_data;
  } setter; /* null: read-only */
  void* user_data;
} nolvek_prop_def;

enum nolvek_const_type { nolvek_const_int = 0, nolvek_const_float = 1, nolvek_const_string = 2 };

/* A constant of a native class; the table ends at a null or empty name. */
typedef struct nolvek_const_def {
  const char* name;
  union {
    int32_t i;
    double f;
    const char16_t* s; /* NUL-terminated */
  } value;
  int32_t type; /* nolvek_const_type; any other counts as an integer */
  int32_t spare;
} nolvek_const_def;

typedef nolvek_value (*nolvek_get_item_fn)(nolvek_vm* vm, nolvek_value obj, nolvek_value key);
typedef void (*nolvek_set_item_fn)(nolvek_vm* vm, nolvek_value obj, nolvek_value key,
                                   nolvek_value v);
/* Called after a collection for each dead instance whose data word is set. */
typedef void (*nolvek_finalizer_fn)(nolvek_vm* vm, nolvek_value obj);
/* The position starts as nothing; answering nothing ends the enumeration.
 * Mode 1 answers the element; mode 2 the value, with the key in result
 * register 1 (slot 67). */
typedef nolvek_value (*nolvek_iterator_fn)(nolvek_vm* vm, nolvek_value* position,
                                           nolvek_value collection, int mode);
/* Told the instance's data word and its new value each time it moves. */
typedef void (*nolvek_move_fn)(void* data, nolvek_value moved);

typedef struct nolvek_class_def {
  const char* name;
  nolvek_method_def* methods;           /* or null; writable: the engine stamps */
  nolvek_prop_def* properties;          /* or null; writable as well */
  const nolvek_const_def* constants;    /* or null */
  nolvek_get_item_fn get_item;          /* or null */
  nolvek_set_item_fn set_item;          /* or null */
  nolvek_finalizer_fn finalizer;        /* or null */
  nolvek_iterator_fn iterator;          /* or null */
  nolvek_move_fn move_notification;     /* or null */
  const void* key; /* or null: the class's identity, compared by address by
                    * receiver checks (engine/binding_kit.h) */
  nolvek_value base_class; /* the `Type` object of a native base class, or 0 */
} nolvek_class_def;

/* ---- pinned values and streams ------------------------------------------ */

/* A value kept alive and followed by the collector while linked into its
 * VM's ring (slots 62 and 63). */
typedef struct nolvek_pvalue {
  uint64_t value;
  nolvek_vm* vm; /* null when not pinned */
  struct nolvek_pvalue* next;
  struct nolvek_pvalue* prev;
#ifdef __cplusplus
  /* Unpins a holder that was allocated on its own and frees it. */
  void dispose();
#endif
} nolvek_pvalue;

typedef struct nolvek_stream nolvek_stream;
typedef struct nolvek_stream_callbacks {
  bool (*input)(nolvek_stream* s, int* ch); /* false at the end */
  bool (*output)(nolvek_stream* s, int ch); /* false on failure */
  const char16_t* (*name)(nolvek_stream* s);
  void (*close)(nolvek_stream* s);
} nolvek_stream_callbacks;
struct nolvek_stream {
  const nolvek_stream_callbacks* callbacks;
};

/* The host's list of expected digests of compiled files (opaque here). */
typedef struct nolvek_digest_list nolvek_digest_list;

typedef bool (*nolvek_prop_callback)(nolvek_vm* vm, nolvek_value key, nolvek_value v, void* tag);
typedef void (*nolvek_vm_callback)(nolvek_vm* vm, void* prm);

/* ---- the table ----------------------------------------------------------- */

typedef struct nolvek_native_api {
  /* 0 */ nolvek_vm* (*create_vm)(uint32_t features, uint32_t heap_size, uint32_t heap_increment);
  /* 1 */ void (*destroy_vm)(nolvek_vm* vm);
  /* 2 */ void (*invoke_gc)(nolvek_vm* vm);
  /* 3 */ void (*set_std_streams)(nolvek_vm* vm, nolvek_stream* in, nolvek_stream* out,
                                  nolvek_stream* err);
  /* 4 */ nolvek_vm* (*set_file_digests)(nolvek_vm* vm, const nolvek_digest_list* digests);
  /* 5 */ nolvek_vm* (*get_current_vm)(void);
  /* 6 */ nolvek_value (*get_global_ns)(nolvek_vm* vm);
  /* 7 */ nolvek_value (*get_current_ns)(nolvek_vm* vm);
  /* 8 */ bool (*is_int)(nolvek_value v);
  /* 9 */ bool (*is_float)(nolvek_value v);
  /* 10 */ bool (*is_symbol)(nolvek_value v);
  /* 11 */ bool (*is_string)(nolvek_value v);
  /* 12 */ bool (*is_array)(nolvek_value v);
  /* 13 */ bool (*is_object)(nolvek_value v);
  /* 14 */ bool (*is_native_object)(nolvek_value v);
  /* 15 */ bool (*is_function)(nolvek_value v);
  /* 16 */ bool (*is_native_function)(nolvek_value v);
  /* 17 */ bool (*is_instance_of)(nolvek_value obj, nolvek_value cls);
  /* 18 */ bool (*is_undefined)(nolvek_value v);
  /* 19 */ bool (*is_nothing)(nolvek_value v);
  /* 20 */ bool (*is_null)(nolvek_value v);
  /* 21 */ bool (*is_true)(nolvek_value v);
  /* 22 */ bool (*is_false)(nolvek_value v);
  /* 23 */ bool (*is_class)(nolvek_vm* vm, nolvek_value v);
  /* 24 */ bool (*is_error)(nolvek_value v);
  /* 25 */ bool (*is_bytes)(nolvek_value v);
  /* 26 */ bool (*get_int_value)(nolvek_value v, int* out);
  /* 27 */ bool (*get_float_value)(nolvek_value v, double* out);
  /* 28 */ bool (*get_bool_value)(nolvek_value v, bool* out);
  /* 29 */ bool (*get_symbol_value)(nolvek_value v, const char** out);
  /* 30 */ bool (*get_string_value)(nolvek_value v, const char16_t** chars, uint32_t* length);
  /* 31 */ bool (*get_bytes)(nolvek_value v, const unsigned char** data, uint32_t* length);
  /* 32 */ nolvek_value (*nothing_value)(void);
  /* 33 */ nolvek_value (*undefined_value)(void);
  /* 34 */ nolvek_value (*null_value)(void);
  /* 35 */ nolvek_value (*bool_value)(bool b);
  /* 36 */ nolvek_value (*int_value)(int i);
  /* 37 */ nolvek_value (*float_value)(double d);
  /* 38 */ nolvek_value (*string_value)(nolvek_vm* vm, const char16_t* text, uint32_t length);
  /* 39 */ nolvek_value (*symbol_value)(const char* name);
  /* 40 */ nolvek_value (*bytes_value)(nolvek_vm* vm, const unsigned char* data, uint32_t length);
  /* 41 */ nolvek_value (*to_string)(nolvek_vm* vm, nolvek_value v);
  /* 42 */ nolvek_value (*define_class)(nolvek_vm* vm, const nolvek_class_def* def,
                                       nolvek_value ns);
  /* 43 */ nolvek_value (*create_object)(nolvek_vm* vm, nolvek_value cls);
  /* 44 */ bool (*set_prop)(nolvek_vm* vm, nolvek_value obj, nolvek_value key, nolvek_value v);
  /* 45 */ nolvek_value (*get_prop)(nolvek_vm* vm, nolvek_value obj, nolvek_value key);
  /* 46 */ bool (*for_each_prop)(nolvek_vm* vm, nolvek_value obj, nolvek_prop_callback callback,
                                 void* tag);
  /* 47 */ void* (*get_instance_data)(nolvek_value obj);
  /* 48 */ void (*set_instance_data)(nolvek_value obj, void* data);
  /* 49 */ nolvek_value (*create_array)(nolvek_vm* vm, uint32_t n);
  /* 50 */ bool (*set_elem)(nolvek_vm* vm, nolvek_value arr, uint32_t i, nolvek_value v);
  /* 51 */ nolvek_value (*get_elem)(nolvek_vm* vm, nolvek_value arr, uint32_t i);
  /* 52 */ nolvek_value (*set_array_size)(nolvek_vm* vm, nolvek_value arr, uint32_t n);
  /* 53 */ uint32_t (*get_array_size)(nolvek_vm* vm, nolvek_value arr);
  /* 54 */ bool (*eval_stream)(nolvek_vm* vm, nolvek_value ns, nolvek_stream* in, bool template_mode,
                               nolvek_value* result);
  /* 55 */ bool (*eval_string)(nolvek_vm* vm, nolvek_value ns, const char16_t* text,
                               uint32_t length, nolvek_value* result);
  /* 56 */ bool (*call)(nolvek_vm* vm, nolvek_value self, nolvek_value fn, const nolvek_value* argv,
                        uint32_t argc, nolvek_value* result);
  /* 57 */ bool (*load_compiled)(nolvek_vm* vm, const char16_t* path);
  /* 58 */ void (*throw_error)(nolvek_vm* vm, const char16_t* message);
  /* 59 */ uint32_t (*get_arg_count)(nolvek_vm* vm);
  /* 60 */ nolvek_value (*get_arg_n)(nolvek_vm* vm, uint32_t n);
  /* 61 */ bool (*get_value_by_path)(nolvek_vm* vm, nolvek_value* out, const char* path);
  /* 62 */ void (*pin)(nolvek_vm* vm, nolvek_pvalue* holder);
  /* 63 */ void (*unpin)(nolvek_pvalue* holder);
  /* 64 */ nolvek_value (*native_function_value)(nolvek_vm* vm, nolvek_method_def* entry);
  /* 65 */ nolvek_value (*native_property_value)(nolvek_vm* vm, nolvek_prop_def* entry);
  /* 66 */ bool (*run_in_vm_thread)(nolvek_vm* vm, nolvek_vm_callback callback, void* prm);
  /* 67 */ bool (*set_nth_retval)(nolvek_vm* vm, int n, nolvek_value v);
  /* 68 */ uint32_t (*get_length)(nolvek_vm* vm, nolvek_value v);
  /* 69 */ bool (*get_next)(nolvek_vm* vm, nolvek_value* coll, nolvek_value* pos, nolvek_value* elem);
  /* 70 */ bool (*get_next_key_value)(nolvek_vm* vm, nolvek_value* coll, nolvek_value* pos,
                                      nolvek_value* key, nolvek_value* val);
  /* 71 */ bool (*set_vm_user_data)(nolvek_vm* vm, void* data);
  /* 72 */ void* (*get_vm_user_data)(nolvek_vm* vm);
} nolvek_native_api;

#define NOLVEK_API_SLOTS 73
#define NOLVEK_LIBRARY_INIT "NolvekLibraryInit"
typedef void (*nolvek_library_init_fn)(nolvek_vm* vm, const nolvek_native_api* api);

#ifdef __cplusplus
}  // extern "C"
#define NOLVEK_STATIC_ASSERT static_assert
#else
#define NOLVEK_STATIC_ASSERT _Static_assert
#endif

NOLVEK_STATIC_ASSERT(sizeof(void*) == 8, "the published layouts are those of 64-bit platforms");
NOLVEK_STATIC_ASSERT(sizeof(nolvek_value) == 8, "values are one 64-bit word");
NOLVEK_STATIC_ASSERT(sizeof(bool) == 1, "bool results are one byte");
NOLVEK_STATIC_ASSERT(sizeof(nolvek_native_api) == NOLVEK_API_SLOTS * sizeof(void*), "73 slots");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, create_vm) == 0 * 8, "slot 0");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, get_current_vm) == 5 * 8, "slot 5");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, is_int) == 8 * 8, "slot 8");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, get_int_value) == 26 * 8, "slot 26");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, nothing_value) == 32 * 8, "slot 32");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, to_string) == 41 * 8, "slot 41");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, define_class) == 42 * 8, "slot 42");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, get_instance_data) == 47 * 8, "slot 47");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, eval_stream) == 54 * 8, "slot 54");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, throw_error) == 58 * 8, "slot 58");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, get_arg_n) == 60 * 8, "slot 60");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, pin) == 62 * 8, "slot 62");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, run_in_vm_thread) == 66 * 8, "slot 66");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, get_next) == 69 * 8, "slot 69");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_native_api, get_vm_user_data) == 72 * 8, "slot 72");
NOLVEK_STATIC_ASSERT(sizeof(nolvek_method_def) == 32, "method entry");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_method_def, handler) == 16, "method handler");
NOLVEK_STATIC_ASSERT(sizeof(nolvek_prop_def) == 40, "property entry");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_prop_def, setter) == 24, "property setter");
NOLVEK_STATIC_ASSERT(sizeof(nolvek_const_def) == 24, "constant entry");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_const_def, value) == 8, "constant value");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_const_def, type) == 16, "constant type");
NOLVEK_STATIC_ASSERT(sizeof(nolvek_class_def) == 88, "class definition");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_class_def, finalizer) == 48, "class finalizer");
NOLVEK_STATIC_ASSERT(offsetof(nolvek_class_def, base_class) == 80, "class base");
NOLVEK_STATIC_ASSERT(sizeof(nolvek_pvalue) == 32, "pinned value");
NOLVEK_STATIC_ASSERT(sizeof(nolvek_stream_callbacks) == 32, "stream callbacks");
#undef NOLVEK_STATIC_ASSERT

#ifdef __cplusplus
namespace nolvek {
using class_def = nolvek_class_def;
using method_def = nolvek_method_def;
using prop_def = nolvek_prop_def;
using const_def = nolvek_const_def;
}  // namespace nolvek
#endif

#endif /* NOLVEK_API_H */
