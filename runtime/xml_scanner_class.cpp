// The XMLScanner class: constructor, token and stepBack, the text of the
// last token, and the collector hooks that keep the scanned Stream alive.
#include "runtime/xml_scanner_class.h"

#include "core/markup.h"
#include "core/wstr.h"
#include "engine/binding_kit.h"
#include "engine/dispatch.h"
#include "engine/function.h"
#include "engine/heap.h"
#include "engine/native_class.h"
#include "engine/native_args.h"
#include "engine/registration.h"
#include "engine/stream.h"
#include "engine/stream_object.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"

namespace nlv {

namespace {

using tool::markup::scanner;

constexpr int no_token = -100;

// The characters of the Stream value an XMLScanner holds. Anything but a
// character ends the text for good: the end, a socket's time-out, a Stream
// that was closed meanwhile.
class xml_stream final : public tool::markup::instream<char16_t> {
 public:
  xml_stream(VM& vm, value source) : vm_(vm), source(source) {}

  char16_t get_char() override {
    if (low_surrogate_) return std::exchange(low_surrogate_, char16_t(0));
    stream* s = ended_ ? nullptr : stream_of(vm_, source);
    int c = s ? s->get() : 0;
    if (c <= 0) {
      ended_ = true;
      return 0;
    }
    if (c > 0xFFFF) {
      c -= 0x10000;
      low_surrogate_ = char16_t(0xDC00 + (c & 0x3FF));
      return char16_t(0xD800 + (c >> 10));
    }
    return char16_t(c);
  }

 private:
  VM& vm_;

 public:
  value source;  // moved by the collector through the instance's scan hook

 private:
  char16_t low_surrogate_ = 0;
  bool ended_ = false;
};

struct xml_scanner {
  xml_scanner(VM& vm, value source) : input(vm, source), tokens(input) {}
  xml_stream input;
  scanner tokens;
  int last = no_token;
  int pushed_back = no_token;
};

const dispatch* scanner_record(VM& vm) { return vm.record(vm_record::xml_scanner); }

xml_scanner* scanner_of(VM& vm, value v) {
  const dispatch* record = scanner_record(vm);
  if (!record || !is_heap_ref(v) || !record_derives_from(record_of(v), record)) return nullptr;
  return static_cast<xml_scanner*>(native_data_word(v));
}

// new XMLScanner(stream)
value xml_this(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(scanner_record(vm));
  value source = a.instance(0, vm.record(vm_record::stream));
  auto* fresh = new xml_scanner(vm, source);
  delete scanner_of(vm, self);
  set_native_data_word(self, fresh);
  return self;
}

// token([word mode]): a token put back by stepBack first.
value xml_token(VM& vm) {
  rt::native_args a(vm);
  value self = a.self_as(scanner_record(vm));
  bool word_mode = a.boolean(0, false);
  xml_scanner* x = scanner_of(vm, self);
  if (!x) return int_value(scanner::TT_ERROR);
  if (x->pushed_back != no_token) {
    x->last = std::exchange(x->pushed_back, no_token);
  } else {
    x->last = x->tokens.get_token(word_mode);
  }
  return int_value(x->last);
}

value xml_step_back(VM& vm) {
  value self = rt::native_args(vm).self_as(scanner_record(vm));
  if (xml_scanner* x = scanner_of(vm, self)) x->pushed_back = x->last;
  return undefined_value;
}

// The scanner of a property's receiver, which must be an XMLScanner; null
// for one never given a Stream.
xml_scanner* property_scanner(VM& vm, value self) {
  return scanner_of(vm, rt::property_receiver(vm, self, scanner_record(vm)));
}

value xml_value(VM& vm, value self) {
  xml_scanner* x = property_scanner(vm, self);
  if (!x) return undefined_value;
  tool::slice<char16_t> text = x->tokens.value();
  return make_string(vm, text.start, text.length);
}

// Names keep the low 8 bits of their characters; each byte widens to one.
value xml_tag(VM& vm, value self) {
  xml_scanner* x = property_scanner(vm, self);
  return x ? make_string_from_tool(vm, tool::wstring(x->tokens.tag_name())) : undefined_value;
}

value xml_attribute(VM& vm, value self) {
  xml_scanner* x = property_scanner(vm, self);
  return x ? make_string_from_tool(vm, tool::wstring(x->tokens.attr_name())) : undefined_value;
}

value xml_line_no(VM& vm, value self) {
  xml_scanner* x = property_scanner(vm, self);
  return x ? int_value(x->tokens.line_no()) : undefined_value;
}

void xml_finalize(VM&, value self) {
  delete static_cast<xml_scanner*>(native_data_word(self));
  set_native_data_word(self, nullptr);
}

// The held Stream moves with the scanner, so it lives as long as the
// scanner does.
void xml_scan(VM& vm, value self) {
  if (auto* x = static_cast<xml_scanner*>(native_data_word(self))) x->input.source = gc_move(vm, x->input.source);
  cobject_dispatch.scan(vm, self);
}

constinit native_method xml_methods[] = {
    kit::method("this", xml_this),
    kit::method("token", xml_token),
    kit::method("stepBack", xml_step_back),
    {nullptr, nullptr, {nullptr}, nullptr},
};

constinit native_property xml_properties[] = {
    kit::property("value", xml_value),
    kit::property("tag", xml_tag),
    kit::property("attribute", xml_attribute),
    kit::property("lineNo", xml_line_no),
    {nullptr, nullptr, {nullptr}, {nullptr}, nullptr},
};

const constant_entry xml_constants[] = {
    {"ERROR", nullptr, int_value(scanner::TT_ERROR)},
    {"EOF", nullptr, int_value(scanner::TT_EOF)},
    {"HEAD", nullptr, int_value(scanner::TT_HEAD)},
    {"HEAD_END", nullptr, int_value(scanner::TT_HEAD_END)},
    {"EMPTY_HEAD_END", nullptr, int_value(scanner::TT_EMPTY_HEAD_END)},
    {"TAIL", nullptr, int_value(scanner::TT_TAIL)},
    {"ATTR", nullptr, int_value(scanner::TT_ATTR)},
    {"TEXT", nullptr, int_value(scanner::TT_TEXT)},
    {"COMMENT", nullptr, int_value(scanner::TT_COMMENT)},
    {"CDATA", nullptr, int_value(scanner::TT_CDATA)},
    {"PI", nullptr, int_value(scanner::TT_PI)},
    {"WORD", nullptr, int_value(scanner::TT_WORD)},
    {"SPACE", nullptr, int_value(scanner::TT_SPACE)},
    {"DOCTYPE", nullptr, int_value(scanner::TT_DOCTYPE)},
    {nullptr, nullptr, value{}},
};

}  // namespace

void register_xmlscanner_class(VM& vm) {
  dispatch* record = define_native_class(vm.root_scope(), nullptr, "XMLScanner", xml_methods,
                                         xml_properties, xml_constants);
  if (!record) vm.throw_out_of_memory();
  record->finalizer = xml_finalize;
  record->scan = xml_scan;
  vm.record(vm_record::xml_scanner) = record;
}

}  // namespace nlv
