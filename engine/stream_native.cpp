// The engine stream over a native stream record.
#include "engine/stream_native.h"

namespace nlv {

int xstream::get() {
  const nolvek_stream_callbacks* cb = callbacks();
  int ch = 0;
  // The callback's answer decides, not ch: a false answer is the end whatever was stored in ch.
  if (!cb || !cb->input || !cb->input(record_, &ch)) return -1;
  return ch;
}

bool xstream::put(int ch) {
  const nolvek_stream_callbacks* cb = callbacks();
  return cb && cb->output && cb->output(record_, ch);
}

const char16_t* xstream::name() {
  const nolvek_stream_callbacks* cb = callbacks();
  const char16_t* text = cb && cb->name ? cb->name(record_) : nullptr;
  return text ? text : u"";
}

bool xstream::close() {
  const nolvek_stream_callbacks* cb = callbacks();
  // False here does not keep an owned adapter alive: close_and_release deletes it whatever close
  // answers.
  if (!cb || !cb->close) return false;
  cb->close(record_);
  return true;
}

}  // namespace nlv
