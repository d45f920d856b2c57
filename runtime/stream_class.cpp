// The Stream class: its tables, closing, the text form, the properties, the
// finaliser and the standard objects.
#include "runtime/stream_class.h"

#include "core/unicase.h"
#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/native_args.h"
#include "engine/resolve.h"
#include "engine/stream.h"
#include "engine/stream_indirect.h"
#include "engine/stream_object.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/stream_natives.h"

namespace nlv {

namespace stream_natives {

stream* receiver_stream(VM& vm) {
  return static_cast<stream*>(native_args(vm).self_native(vm.record(vm_record::stream)));
}

}  // namespace stream_natives

namespace {

using namespace stream_natives;

// What an open stream answers as its text: an in-memory stream's content,
// any other stream's name ("" without one). May collect.
value text_or_name(VM& vm, stream& s) {
  if (s.is_string_stream()) {
    if (auto* text = dynamic_cast<string_stream*>(&s)) return text->to_string_value(vm);
  }
  return make_string_from_wcs(vm, s.name() ? s.name() : u"");
}

// close(flag): true, or with the flag the text or name; false when the
// Stream was closed already or the stream's close failed.
value stream_close(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(vm.record(vm_record::stream));
  bool want_text = a.boolean(0, false);
  stream* s = stream_of(vm, self);
  if (!s) return false_value;
  value result = want_text ? text_or_name(vm, *s) : true_value;
  set_native_data_word(rt::native_args(vm).self(), nullptr);
  if (!s->close_and_release()) return false_value;
  return result;
}

value stream_to_string(VM& vm) {
  value self = native_args(vm).self_as(vm.record(vm_record::stream));
  stream* s = stream_of(vm, self);
  return s ? text_or_name(vm, *s) : undefined_value;
}

// The stream of a property's receiver, which must be a Stream; null for a
// closed one.
stream* property_stream(VM& vm, value self) {
  return stream_of(vm, rt::property_receiver(vm, self, vm.record(vm_record::stream)));
}

value stream_is_input(VM& vm, value self) {
  stream* s = property_stream(vm, self);
  return bool_value(s && s->is_input());
}

value stream_is_output(VM& vm, value self) {
  stream* s = property_stream(vm, self);
  return bool_value(s && s->is_output());
}

value stream_encoding_get(VM& vm, value self) {
  stream* s = property_stream(vm, self);
  return s ? symbol_value_of(s->get_encoder()->name()) : undefined_value;
}

// The encoder a String or Symbol names, in any letter case; null for
// anything else.
encoder* encoder_named(value v) {
  if (!is_string(v) && !is_symbol(v)) return nullptr;
  tool::wstring name = text_of(v);
  name.to_lower();
  if (name == u"raw") return raw_encoder_instance();
  if (name == u"utf8") return utf8_encoder_instance();
  if (name == u"unicode") return unicode_encoder_instance();
  return nullptr;
}

void stream_encoding_set(VM& vm, value self, value v) {
  stream* s = property_stream(vm, self);
  encoder* e = encoder_named(v);
  if (!e) vm.throw_wrong_type_expected(v, "unsupported encoding");
  if (s) s->set_encoder(e);
}

value stream_name(VM& vm, value self) {
  stream* s = property_stream(vm, self);
  if (!s) return undefined_value;
  return make_string_from_wcs(vm, s->name() ? s->name() : u"");
}

// Finalisers raise nothing: the stream is released and the word cleared.
void stream_finalize(VM&, value self) {
  auto* s = static_cast<stream*>(native_data_word(self));
  set_native_data_word(self, nullptr);
  if (s) s->close_and_release();
}

constinit native_method stream_methods[] = {
    kit::method("openFile", open_file),
    kit::method("openSocket", open_socket),
    kit::method("openString", open_string),
    kit::method("close", stream_close),
    kit::method("print", print),
    kit::method("println", println),
    kit::method("$", write_text),
    kit::method("$n", write_text_line),
    kit::method("printf", stream_natives::printf),
    kit::method("scanf", stream_natives::scanf),
    kit::method("toString", stream_to_string),
    kit::method("getc", getc),
    kit::method("putc", putc),
    kit::method("readln", readln),
    kit::method("read", read),
    kit::method("write", write),
    {nullptr, nullptr, {nullptr}, nullptr},
};

constinit native_property stream_properties[] = {
    kit::property("isInput", stream_is_input),
    kit::property("isOutput", stream_is_output),
    {nullptr, "encoding", {stream_encoding_get}, {stream_encoding_set}, nullptr},
    kit::property("name", stream_name),
    {nullptr, nullptr, {nullptr}, {nullptr}, nullptr},
};

void define_standard_object(VM& vm, const char* name, stream** slot) {
  value obj = make_stream_object(vm, new indirect_stream(slot));
  scope_set_variable(vm.root_scope(), symbol_value_of(name), obj, true);
}

}  // namespace

void register_stream_class(VM& vm) {
  dispatch* record = define_native_class(vm.root_scope(), nullptr, "Stream", stream_methods,
                                         stream_properties, nullptr);
  if (!record) vm.throw_out_of_memory();
  record->finalizer = stream_finalize;
  vm.record(vm_record::stream) = record;
  define_standard_object(vm, "stdin", &vm.input);
  define_standard_object(vm, "console", &vm.output);
  define_standard_object(vm, "stderr", &vm.error);
}

}  // namespace nlv
