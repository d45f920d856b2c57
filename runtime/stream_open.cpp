// Opening Streams: files by path and mode letters, TCP sockets, and
// in-memory texts.
#include <algorithm>

#include "engine/error.h"
#include "engine/native_args.h"
#include "engine/stream_file.h"
#include "engine/stream_object.h"
#include "engine/stream_socket.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "host/base/virtual_path.h"
#include "runtime/destination_warning.h"
#include "runtime/rt_args.h"
#include "runtime/stream_natives.h"

namespace nlv::stream_natives {

namespace {

// The starting capacity of an in-memory stream is only a hint: a script
// asking for a huge one gets a buffer that grows as text arrives, and the
// stream itself ignores a small or negative one.
constexpr int max_initial_capacity = 1 << 20;

bool writes(const tool::wstring& mode) { return mode.index_of(u'w') >= 0 || mode.index_of(u'+') >= 0; }

value wrap(VM& vm, stream* s) { return s ? make_stream_object(vm, s) : null_value; }

}  // namespace

value open_file(VM& vm) {
  native_args a(vm);
  auto [path_units, path_length] = a.string(0);
  auto [mode_units, mode_length] = a.string(1);
  tool::wstring path(path_units, path_length), mode(mode_units, mode_length);
  if (writes(mode)) warn_unless_data_path(path);
  resolveVirtualPath(path, false);
  return wrap(vm, open_file_stream(vm, path.c_str(), mode.c_str()));
}

value open_socket(VM& vm) {
  native_args a(vm);
  auto [units, length] = a.string(0);
  int32_t timeout = a.integer(1, 10), attempts = a.integer(2, 1);
  tool::wstring address(units, length);
  return wrap(vm, open_socket_stream(vm, address.c_str(), timeout, attempts));
}

value open_string(VM& vm) {
  native_args a(vm);
  value initial = a.has(0) ? a[0] : value{};
  if (!value_is_set(initial) || initial == nothing_value) return wrap(vm, new string_stream_sd(64));
  if (is_string(initial)) {
    tool::wstring text(string_chars(initial), string_length(initial));
    return wrap(vm, new string_stream_sd(text.c_str(), text.length()));
  }
  if (is_int(initial)) {
    return wrap(vm, new string_stream_sd(std::min(int_of(initial), max_initial_capacity)));
  }
  return null_value;
}

}  // namespace nlv::stream_natives
