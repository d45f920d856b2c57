// The value emitter. Writing never allocates on the script heap (print
// hooks of numbers, member walks and stream writes only), so the addresses
// in the visited set stay valid for the whole emission.
#include "runtime/value_emitter.h"

#include <unordered_set>

#include "compiler/tokenizer.h"
#include "core/printf.h"
#include "engine/dispatch.h"
#include "engine/object.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "runtime/date_class.h"

namespace nlv {

namespace {

// Turns a value into text by one recursive walk: value_at picks a writer by the value's kind, and
// array and object call back into value_at for what they hold. Each writer returns whether the
// stream took its text, and the && chains carry the first refusal up, ending the walk. The visited
// set and the depth count are shared by all nesting levels, and the set only grows, so one emitter
// serves one emission.
constexpr int max_emit_depth = 256;
constexpr int max_flat_members = 4;

class emitter {
 public:
  emitter(VM& vm, stream& out, bool pretty) : vm_(vm), out_(out), pretty_(pretty) {}

  bool value_at(value v) {
    if (is_int(v) || is_float(v)) return call_print_hook(vm_, v, out_, 0);
    if (is_symbol(v)) return symbol(v, false);
    if (is_string(v)) return string(v);
    if (is_array(v)) return array(v);
    if (is_object_kind_ref(v)) return object(v);
    if (is_date(vm_, v)) return out_.put_str("new Date(\"") && print_date_iso(vm_, v, out_) && out_.put_str("\")");
    // A value of any other kind still yields text: the word undefined, then a comment naming its
    // class, with an empty name when the dispatch or its name is null.
    const dispatch* d = value_class_of(v);
    return out_.put_str("undefined") &&
           stream_printf(out_, u" /*object of class %S */", d && d->name ? d->name : "");
  }

 private:
  bool symbol(value v, bool key) {
    if (v == undefined_value || v == null_value || v == true_value || v == false_value)
      return out_.put_str(symbol_name_chars(v));
    const char* name = symbol_name_chars(v);
    // Only a key may go without '#', and only when its name is non-empty and made of identifier
    // characters throughout; the cast keeps bytes above 127 from turning negative.
    bool bare = key && *name;
    for (const char* p = name; bare && *p; ++p) bare = is_identifier_char(static_cast<unsigned char>(*p));
    return (bare || out_.put('#')) && out_.put_str(name);
  }

  bool string(value v) {
    if (!out_.put('"')) return false;
    const char16_t* units = string_chars(v);
    for (int32_t i = 0, n = string_length(v); i < n; ++i) {
      char16_t u = units[i];
      static constexpr char controls[] = "abtnvfr";
      bool ok;
      // Codes 7 to 13 index the table by their distance from 7: a newline, 10, gives controls[3],
      // so a backslash and n. Other control characters go out as they are.
      if (u >= 7 && u <= 13)
        ok = out_.put('\\') && out_.put(controls[u - 7]);
      else if (u == '"' || u == '\\')
        ok = out_.put('\\') && out_.put(u);
      else
        ok = out_.put(u);
      if (!ok) return false;
    }
    return out_.put('"');
  }

  // False (nothing written) when the container was met before or lies too
  // deep; the caller then writes the marker.
  bool enter(const void* address) { return depth_ < max_emit_depth && visited_.insert(address).second; }

  bool recursive() { return out_.put_str("<recursive reference!>"); }

  bool array(value v) {
    // The entry stays in the set after the closing bracket, so an array holding the same array
    // twice writes the second one as the marker, and the walk then goes on.
    if (!enter(live_vector(v))) return recursive();
    ++depth_;
    bool ok = out_.put('[');
    for (int32_t i = 0; ok && i < live_vector(v)->size; ++i)
      ok = (i == 0 || out_.put(',')) && value_at(vector_cells(live_vector(v))[i]);
    --depth_;
    return ok && out_.put(']');
  }

  bool tabs() {
    if (!out_.put('\n')) return false;
    for (int i = 0; i < indent_; ++i)
      if (!out_.put('\t')) return false;
    return true;
  }

  bool object(value v) {
    if (!enter(object_of(v))) return recursive();
    // Returns before indent_ and depth_ change, so neither needs restoring; the empty object still
    // counts as visited.
    if (object_member_count(v) == 0) return out_.put_str("{}");
    bool broken = false;
    if (pretty_) {
      ++indent_;
      broken = object_member_count(v) > max_flat_members;
      value position = nothing_value;
      while (!broken && object_next(vm_, &position, v, 1) != nothing_value) {
        value m = member_value(position);
        broken = is_array(m) || is_object_kind_ref(m);
      }
    }
    ++depth_;
    bool ok = out_.put('{');
    value position = nothing_value;
    for (bool first = true; ok; first = false) {
      value key = object_next(vm_, &position, v, 1);
      if (key == nothing_value) break;
      ok = (first || out_.put(',')) && (!broken || tabs()) &&
           (is_symbol(key) ? symbol(key, true) : value_at(key)) && out_.put(':') &&
           value_at(member_value(position));
    }
    --depth_;
    if (ok && broken) ok = tabs();
    if (pretty_) --indent_;
    return ok && out_.put('}');
  }

  VM& vm_;
  stream& out_;
  bool pretty_;
  int depth_ = 0;
  int indent_ = 0;
  std::unordered_set<const void*> visited_;
};

}  // namespace

// Each call starts with an empty visited set, so a container written by one call is written in
// full again by the next.
bool emit_value(VM& vm, value v, stream& out, bool pretty) { return emitter(vm, out, pretty).value_at(v); }

// Unlike string_html_escape, this passes control characters through unchanged; "a<b" grows from 3
// units to the 6 of "a&lt;b".
tool::wstring html_escape(const char16_t* text, int length) {
  std::u16string out;
  out.reserve(size_t(length));
  for (int i = 0; i < length; ++i) {
    switch (text[i]) {
      case u'"': out += u"&quot;"; break;
      case u'&': out += u"&amp;"; break;
      case u'\'': out += u"&apos;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += text[i];
    }
  }
  return tool::wstring(out.data(), int(out.size()));
}

}  // namespace nlv
