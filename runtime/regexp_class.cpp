// The RegExp class: constructor, test and exec, the read-only properties,
// the item hooks and the finaliser that frees the owned pattern.
#include "runtime/regexp_class.h"

#include <memory>

#include "core/regexp.h"
#include "core/utf8.h"
#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/native_args.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"

namespace nlv {

namespace {

const dispatch* regexp_record(VM& vm) { return vm.record(vm_record::regexp); }

bool contains(const tool::wstring& text, char16_t c) {
  for (int i = 0; i < text.length(); ++i)
    if (text.c_str()[i] == c) return true;
  return false;
}

// new RegExp(pattern, flags): each is the text of a String or the name of a
// Symbol; anything else reads as empty.
value regexp_this(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(regexp_record(vm));
  value pattern = a.any(0);
  value flags = a.has(1) ? a[1] : value{};
  tool::wstring source = text_of(pattern);
  tool::wstring flag_text = value_is_set(flags) ? text_of(flags) : tool::wstring();
  // Constructing again recompiles the pattern in place, so a search running
  // over it (a replace calling back into the script) never loses it.
  tool::regexp* re = regexp_native(vm, self);
  std::unique_ptr<tool::regexp> fresh;
  if (!re) fresh = std::make_unique<tool::regexp>(), re = fresh.get();
  if (!re->compile(source.c_str(), contains(flag_text, u'i'), contains(flag_text, u'g'))) {
    tool::utf8_from_wide message(re->error_message());
    vm.throw_error(error_regexp, message.c_str());
  }
  if (fresh) set_native_data_word(self, fresh.release());
  return self;
}

// test and exec: runs the receiver over the argument; `ran` is false when
// the receiver's native regexp is gone.
bool regexp_run(VM& vm, value* self, bool* ran) {
  rt::native_args a(vm);
  *self = a.self_as(regexp_record(vm));
  auto [units, n] = a.string(0);
  tool::regexp* re = regexp_native(vm, *self);
  *ran = re != nullptr;
  return re && re->exec(tool::wstring(units, n));
}

value regexp_test(VM& vm) {
  value self;
  bool ran;
  bool found = regexp_run(vm, &self, &ran);
  return ran ? bool_value(found) : undefined_value;
}

value regexp_exec(VM& vm) {
  value self;
  bool ran;
  bool found = regexp_run(vm, &self, &ran);
  if (!ran) return undefined_value;
  return found ? self : null_value;
}

// The native regexp of a property's receiver, which must be a RegExp; null
// for one whose pattern was never compiled.
tool::regexp* property_regexp(VM& vm, value self) {
  return regexp_native(vm, rt::property_receiver(vm, self, regexp_record(vm)));
}

value regexp_length(VM& vm, value self) {
  tool::regexp* re = property_regexp(vm, self);
  return int_value(re ? re->match_count() : 0);
}

value regexp_input(VM& vm, value self) {
  tool::regexp* re = property_regexp(vm, self);
  if (!re) return undefined_value;
  return make_string(vm, re->input().c_str(), re->input().length());
}

value regexp_source(VM& vm, value self) {
  tool::regexp* re = property_regexp(vm, self);
  if (!re) return undefined_value;
  return make_string(vm, re->pattern().c_str(), re->pattern().length());
}

value regexp_index(VM& vm, value self) {
  tool::regexp* re = property_regexp(vm, self);
  if (!re) return int_value(0);
  return int_value(re->match_count() ? re->match_start(0) : -1);
}

value regexp_last_index(VM& vm, value self) {
  tool::regexp* re = property_regexp(vm, self);
  if (!re) return int_value(0);
  return int_value(re->match_count() ? re->match_end(0) : -1);
}

value regexp_get_item(VM& vm, value self, value key) {
  if (!is_int(key)) vm.throw_wrong_type(key);
  tool::regexp* re = regexp_native(vm, self);
  int32_t k = int_of(key);
  if (!re || k < 0 || k >= re->match_count()) return undefined_value;
  return match_text_string(vm, *re, k);
}

void regexp_set_item(VM& vm, value, value key, value) { vm.throw_error(error_read_only, key); }

void regexp_finalize(VM&, value self) {
  delete static_cast<tool::regexp*>(native_data_word(self));
  set_native_data_word(self, nullptr);
}

constinit native_method regexp_methods[] = {
    kit::method("this", regexp_this),
    kit::method("test", regexp_test),
    kit::method("exec", regexp_exec),
    {nullptr, nullptr, {nullptr}, nullptr},
};

constinit native_property regexp_properties[] = {
    kit::property("length", regexp_length),
    kit::property("input", regexp_input),
    kit::property("source", regexp_source),
    kit::property("index", regexp_index),
    kit::property("lastIndex", regexp_last_index),
    {nullptr, nullptr, {nullptr}, {nullptr}, nullptr},
};

}  // namespace

void register_regexp_class(VM& vm) {
  dispatch* record = define_native_class(vm.root_scope(), nullptr, "RegExp", regexp_methods,
                                         regexp_properties, nullptr);
  if (!record) vm.throw_out_of_memory();
  record->finalizer = regexp_finalize;
  record->get_item = regexp_get_item;
  record->set_item = regexp_set_item;
  vm.record(vm_record::regexp) = record;
}

bool is_regexp(VM& vm, value v) {
  const dispatch* record = regexp_record(vm);
  return record && is_heap_ref(v) && record_derives_from(record_of(v), record);
}

tool::regexp* regexp_native(VM& vm, value v) {
  if (!is_regexp(vm, v)) return nullptr;
  return static_cast<tool::regexp*>(native_data_word(v));
}

value make_regexp_object(VM& vm, tool::regexp* re) {
  std::unique_ptr<tool::regexp> owned(re);
  value obj = vm.make_native_object(regexp_record(vm));
  set_native_data_word(obj, owned.release());
  return obj;
}

value match_text_string(VM& vm, const tool::regexp& re, int i) {
  tool::slice<char16_t> text = re.match_text(i);
  return make_string(vm, text.start, text.length);
}

}  // namespace nlv
